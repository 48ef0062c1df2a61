import { memo, useMemo, useState } from 'react';
import { createPortal } from 'react-dom';
import { CartesianGrid, LineChart, XAxis, YAxis } from 'recharts';
import type { GridRow } from '../../rundata/gridRow';
import { MARGIN, valueToY, X_AXIS_HEIGHT, Y_AXIS_WIDTH, type PlotArea } from './chartGeometry';
import { seriesValue, type ChartSeries } from './chartSeries';
import { ANIMATION_MS, COLORS, GRID_DASH, TICK_LENGTH, X_LABEL_DROP, X_LABEL_SIZE, Y_LABEL_GAP, Y_LABEL_SIZE } from './chartStyle';
import { plainNumber } from './plainNumber';
import { SeriesLines, type SeriesTarget } from './SeriesLines';
import type { AxisLabels } from './useAxisLabels';

interface ChartCanvasProps {
  width: number;
  height: number;
  plot: PlotArea;
  /** x of every row. */
  positions: number[];
  /** The engine speed of every row; the same array while they stay the same. */
  rpms: number[];
  data: GridRow[];
  series: ChartSeries[];
  powerTicks: number[];
  torqueTicks: number[];
  xLabels: AxisLabels;
  powerLabels: AxisLabels;
  torqueLabels: AxisLabels;
  animate: boolean;
}

/**
 * The drawn chart: grid, curves and axes. It re-renders only when the rows,
 * the runs, the size or the animation setting change, never on hover.
 * Recharts lays out the axes and grid; the curves are our own (see SeriesLines),
 * drawn into a layer between them.
 */
export const ChartCanvas = memo(function ChartCanvas(props: ChartCanvasProps) {
  const { plot, positions, rpms, data, series, powerTicks, torqueTicks, animate } = props;
  const [seriesLayer, setSeriesLayer] = useState<SVGGElement | null>(null);

  // Recharts only lays out the axes, which depend on the rpm of each row alone.
  const axisRows = useMemo(() => rpms.map((rpm) => ({ rpm })), [rpms]);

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

  return (
    <>
      <ChartAxes
        width={props.width}
        height={props.height}
        plot={plot}
        axisRows={axisRows}
        powerTicks={powerTicks}
        torqueTicks={torqueTicks}
        xLabels={props.xLabels}
        powerLabels={props.powerLabels}
        torqueLabels={props.torqueLabels}
        onSeriesLayer={setSeriesLayer}
      />
      {seriesLayer &&
        createPortal(<SeriesLines targets={targets} animate={animate} durationMs={ANIMATION_MS} />, seriesLayer)}
    </>
  );
});

interface ChartAxesProps {
  width: number;
  height: number;
  plot: PlotArea;
  axisRows: { rpm: number }[];
  powerTicks: number[];
  torqueTicks: number[];
  xLabels: AxisLabels;
  powerLabels: AxisLabels;
  torqueLabels: AxisLabels;
  /** Receives the layer the curves are drawn into. */
  onSeriesLayer: (layer: SVGGElement | null) => void;
}

interface TickRenderProps {
  payload: { value: unknown };
}

/**
 * Recharts' part: grid and axes, with an empty layer for the curves between
 * them. A change of the curves alone leaves every prop as it is, so Recharts
 * has no work then.
 */
const ChartAxes = memo(function ChartAxes(props: ChartAxesProps) {
  const { width, height, plot, axisRows, powerTicks, torqueTicks, xLabels, powerLabels, torqueLabels } = props;

  const xTick = ({ payload }: TickRenderProps) => {
    const rpm = Number(payload.value);
    return (
      <text
        className="chart-x-label"
        x={xLabels.coordOf.get(rpm)}
        y={plot.y1 + X_LABEL_DROP}
        textAnchor="middle"
        dominantBaseline="text-before-edge"
        fontSize={X_LABEL_SIZE}
        fill={COLORS.label}
      >
        {`${plainNumber(rpm)} RPM`}
      </text>
    );
  };
  const yTick = (labels: AxisLabels, side: 'left' | 'right') =>
    function YTick({ payload }: TickRenderProps) {
      const value = Number(payload.value);
      const offset = TICK_LENGTH + Y_LABEL_GAP;
      return (
        <text
          className={`chart-y-label chart-y-label--${side}`}
          x={side === 'left' ? plot.x0 - offset : plot.x1 + offset}
          y={labels.coordOf.get(value)}
          textAnchor={side === 'left' ? 'end' : 'start'}
          dominantBaseline="central"
          fontSize={Y_LABEL_SIZE}
          fill={COLORS.label}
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
      <CartesianGrid horizontalPoints={[plot.y0, plot.y1]} vertical={false} stroke={COLORS.grid} strokeDasharray={GRID_DASH} />
      <g className="chart-series-lines" ref={props.onSeriesLayer} />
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
        stroke={COLORS.axis}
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
        stroke={COLORS.axis}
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
        stroke={COLORS.axis}
      />
    </LineChart>
  );
});
