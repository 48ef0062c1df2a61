import { useEffect, useMemo, useRef, useState } from 'react';
import type { GridRow } from '../../rundata/gridRow';
import type { TuningRun } from '../workspaceTypes';
import { axisTicks } from './axisTicks';
import { ChartCanvas } from './ChartCanvas';
import { axisValues, drawableRows, sameDrawing, sameNumbers, sameRows } from './chartData';
import { plotArea, rowPositions } from './chartGeometry';
import { ChartOverlay } from './ChartOverlay';
import { chartSeries } from './chartSeries';
import { ANIMATION_SETTLED_MS } from './chartStyle';
import { ChartTooltip } from './ChartTooltip';
import { useAxisLabels } from './useAxisLabels';
import { useChartSelection } from './useChartSelection';
import { usePrefersReducedMotion } from './usePrefersReducedMotion';
import { useRoundedSize } from './useRoundedSize';
import { useStableValue } from './useStableValue';
import './chart.css';

export interface PowerTorqueChartProps {
  rows: GridRow[];
  tuningRuns: TuningRun[];
}

/** Whether the grid is still within its curve animation (first appearance and every change). */
function useAnimationWindow(grid: GridRow[], reducedMotion: boolean): boolean {
  const [settled, setSettled] = useState<GridRow[] | null>(null);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(grid), ANIMATION_SETTLED_MS);
    return () => clearTimeout(timer);
  }, [grid]);
  // Outside the window a resize redraws the curves at once instead of gliding.
  return !reducedMotion && settled !== grid;
}

export function PowerTorqueChart({ rows, tuningRuns }: PowerTorqueChartProps) {
  const rootRef = useRef<HTMLDivElement>(null);
  const size = useRoundedSize(rootRef);
  const reducedMotion = usePrefersReducedMotion();

  const series = useMemo(() => chartSeries(tuningRuns), [tuningRuns]);
  // A rename rebuilds the grid with the same values: the drawing stays as it is then.
  const drawnSeries = useStableValue(series, sameDrawing);
  /** The grid that is drawn: the rows as long as their values stay the same. */
  const grid = useStableValue(rows, sameRows);
  const data = useMemo(() => drawableRows(grid, drawnSeries), [grid, drawnSeries]);
  const animate = useAnimationWindow(grid, reducedMotion);
  // Engine speeds and ticks are kept by value: a change of the curves alone leaves the axes as they are.
  const rpms = useStableValue(
    useMemo(() => grid.map((row) => row.rpm), [grid]),
    sameNumbers,
  );
  const powerTicks = useStableValue(
    useMemo(() => axisTicks(axisValues(data, drawnSeries, 'power')), [data, drawnSeries]),
    sameNumbers,
  );
  const torqueTicks = useStableValue(
    useMemo(() => axisTicks(axisValues(data, drawnSeries, 'torque')), [data, drawnSeries]),
    sameNumbers,
  );

  const width = size?.width ?? 0;
  const height = size?.height ?? 0;
  const plot = useMemo(() => plotArea(width, height), [width, height]);
  const positions = useMemo(() => rowPositions(grid.length, plot), [grid.length, plot]);
  const { xLabels, powerLabels, torqueLabels } = useAxisLabels(rootRef, {
    rpms,
    positions,
    plot,
    width,
    height,
    powerTicks,
    torqueTicks,
  });

  const { selection, hidden, handlers } = useChartSelection(rootRef, grid, plot, positions);
  const shown = selection !== null && !hidden && selection.index < grid.length && size !== null ? selection : null;
  const hover = shown && { row: grid[shown.index], x: positions[shown.index] };

  return (
    <div
      ref={rootRef}
      className="power-torque-chart"
      data-testid="power-torque-chart"
      data-width={width}
      data-height={height}
      tabIndex={0}
      {...handlers}
    >
      {size && size.width > 0 && size.height > 0 && (
        <>
          <ChartCanvas
            width={width}
            height={height}
            plot={plot}
            positions={positions}
            rpms={rpms}
            data={data}
            series={drawnSeries}
            powerTicks={powerTicks}
            torqueTicks={torqueTicks}
            xLabels={xLabels}
            powerLabels={powerLabels}
            torqueLabels={torqueLabels}
            animate={animate}
          />
          <ChartOverlay
            width={width}
            height={height}
            plot={plot}
            series={series}
            powerTicks={powerTicks}
            torqueTicks={torqueTicks}
            hover={hover}
          />
          {hover && shown && (
            <ChartTooltip
              row={hover.row}
              series={series}
              x={hover.x}
              y={shown.pointerY ?? (plot.y0 + height) / 2}
              plot={plot}
              reducedMotion={reducedMotion}
            />
          )}
        </>
      )}
    </div>
  );
}
