import { memo, useMemo } from 'react';
import { CartesianGrid, LineChart, XAxis, YAxis } from 'recharts';
import type { GridRow } from '../../rundata/gridRow';
import { seriesValue, type ChartSeries } from './chartSeries';
import { MARGIN, valueToY, X_AXIS_HEIGHT, Y_AXIS_WIDTH, type PlotArea } from './chartGeometry';
import type { ShownLabel } from './labelThinning';
import { plainNumber } from './plainNumber';
import { SeriesLines, type SeriesTarget } from './SeriesLines';

export const AXIS_COLOR = '#555555';
export const LABEL_COLOR = '#888888';
export const GRID_COLOR = '#222222';
export const TICK_LENGTH = 6;
export const X_LABEL_SIZE = 12;
export const Y_LABEL_SIZE = 16;
export const ANIMATION_MS = 1500;

export interface AxisLabels {
  /** Tick values whose labels are shown; only they get tick marks. */
  values: number[];
  /** Label centre along the axis, by tick value. */
  coordOf: Map<number, number>;
}

export function axisLabels(values: readonly number[], shown: readonly ShownLabel[]): AxisLabels {
  const coordOf = new Map<number, number>();
  for (const s of shown) coordOf.set(values[s.index], s.labelCoord);
  return { values: shown.map((s) => values[s.index]), coordOf };
}

interface ChartCanvasProps {
  width: number;
  height: number;
  plot: PlotArea;
  /** x of every row. */
  positions: number[];
  data: GridRow[];
  series: ChartSeries[];
  powerTicks: number[];
  torqueTicks: number[];
  xLabels: AxisLabels;
  powerLabels: AxisLabels;
  torqueLabels: AxisLabels;
  animate: boolean;
}

interface TickRenderProps {
  payload: { value: unknown };
}

/**
 * The drawn chart: grid, curves and axes. It re-renders only when the rows,
 * the runs, the size or the animation setting change, never on hover.
 * Recharts lays out the axes and grid; the curves are our own (see SeriesLines).
 */
export const ChartCanvas = memo(function ChartCanvas(props: ChartCanvasProps) {
  const { width, height, plot, positions, data, series, powerTicks, torqueTicks, xLabels, powerLabels, torqueLabels } =
    props;
  const { animate } = props;

  // Recharts only lays out the axes, which depend on the rpm of each row alone:
  // while those stay the same it is handed the same rows and has nothing to redo.
  const rpmKey = data.map((row) => row.rpm).join(',');
  const axisRows = useMemo(() => data.map((row) => ({ rpm: row.rpm })), [rpmKey]);

  const targets = useMemo<SeriesTarget[]>(
    () =>
      series.map((s) => {
        const ticks = s.axis === 'power' ? powerTicks : torqueTicks;
        return {
          series: s,
          points: data.map((row, k) => {
            const value = seriesValue(row, s);
            return { x: positions[k], y: value === undefined ? null : valueToY(value, ticks, plot) };
          }),
        };
      }),
    [series, data, positions, powerTicks, torqueTicks, plot],
  );

  const xTick = ({ payload }: TickRenderProps) => {
    const rpm = Number(payload.value);
    return (
      <text
        className="chart-x-label"
        x={xLabels.coordOf.get(rpm)}
        y={plot.y1 + 16}
        textAnchor="middle"
        dominantBaseline="text-before-edge"
        fontSize={X_LABEL_SIZE}
        fill={LABEL_COLOR}
      >
        {`${plainNumber(rpm)} RPM`}
      </text>
    );
  };
  const yTick = (labels: AxisLabels, side: 'left' | 'right') =>
    function YTick({ payload }: TickRenderProps) {
      const value = Number(payload.value);
      return (
        <text
          className={`chart-y-label chart-y-label--${side}`}
          x={side === 'left' ? plot.x0 - TICK_LENGTH - 2 : plot.x1 + TICK_LENGTH + 2}
          y={labels.coordOf.get(value)}
          textAnchor={side === 'left' ? 'end' : 'start'}
          dominantBaseline="central"
          fontSize={Y_LABEL_SIZE}
          fill={LABEL_COLOR}
        >
          {plainNumber(value)}
        </text>
      );
    };

  return (
    <LineChart
      className="chart-canvas"
      width={width}
      height={height}
      data={axisRows}
      margin={MARGIN}
      accessibilityLayer={false}
      style={{ pointerEvents: 'none' }}
    >
      <CartesianGrid
        horizontalPoints={[plot.y0, plot.y1]}
        vertical={false}
        stroke={GRID_COLOR}
        strokeDasharray="3 3"
      />
      <XAxis
        dataKey="rpm"
        type="category"
        scale="point"
        padding={{ left: 0, right: 0 }}
        height={X_AXIS_HEIGHT}
        ticks={xLabels.values}
        interval={0}
        tick={xTick}
        tickSize={TICK_LENGTH}
        stroke={AXIS_COLOR}
      />
      <YAxis
        yAxisId="power"
        orientation="left"
        type="number"
        width={Y_AXIS_WIDTH}
        domain={[powerTicks[0], powerTicks[powerTicks.length - 1]]}
        allowDataOverflow
        ticks={powerLabels.values}
        interval={0}
        tick={yTick(powerLabels, 'left')}
        tickSize={TICK_LENGTH}
        stroke={AXIS_COLOR}
      />
      <YAxis
        yAxisId="torque"
        orientation="right"
        type="number"
        width={Y_AXIS_WIDTH}
        domain={[torqueTicks[0], torqueTicks[torqueTicks.length - 1]]}
        allowDataOverflow
        ticks={torqueLabels.values}
        interval={0}
        tick={yTick(torqueLabels, 'right')}
        tickSize={TICK_LENGTH}
        stroke={AXIS_COLOR}
      />
      <SeriesLines targets={targets} animate={animate} durationMs={ANIMATION_MS} />
    </LineChart>
  );
});
