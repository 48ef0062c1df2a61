import { useEffect, useMemo, useRef, useState } from 'react';
import type { GridRow } from '../rundata/gridRow';
import { ChartCanvas } from './ChartCanvas';
import { chartLayout } from './chartLayout';
import { ChartOverlay } from './ChartOverlay';
import type { ChartSeries } from './chartSeries';
import { ANIMATION_SETTLED_MS } from './chartStyle';
import { ChartTooltip } from './ChartTooltip';
import { sameDrawing, sameRows } from './sameDrawing';
import { useChartSelection } from './useChartSelection';
import { useLabelMeasure } from './useLabelMeasure';
import { usePrefersReducedMotion } from './usePrefersReducedMotion';
import { useRoundedSize } from './useRoundedSize';
import { useStableValue } from './useStableValue';
import './chart.css';

export interface PowerTorqueChartProps {
  rows: GridRow[];
  /** Every series in drawing order (see chartSeries). */
  series: ChartSeries[];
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

export function PowerTorqueChart({ rows, series }: PowerTorqueChartProps) {
  const rootRef = useRef<HTMLDivElement>(null);
  const size = useRoundedSize(rootRef);
  const measure = useLabelMeasure(rootRef);
  const reducedMotion = usePrefersReducedMotion();

  // A rename rebuilds the grid with the same values: the drawing stays as it is then.
  const drawnSeries = useStableValue(series, sameDrawing);
  /** The grid that is drawn: the rows as long as their values stay the same. */
  const grid = useStableValue(rows, sameRows);
  const animate = useAnimationWindow(grid, reducedMotion);

  const width = size?.width ?? 0;
  const height = size?.height ?? 0;
  const layout = useMemo(
    () => chartLayout(grid, drawnSeries, { width, height }, measure),
    [grid, drawnSeries, width, height, measure],
  );
  const { plot, xs } = layout;

  const { selection, hidden, handlers } = useChartSelection(rootRef, grid, plot, xs);
  const shown = selection !== null && !hidden && selection.index < grid.length && size !== null ? selection : null;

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
      {width > 0 && height > 0 && (
        <>
          <ChartCanvas layout={layout} animate={animate} />
          <ChartOverlay layout={layout} hoverIndex={shown?.index ?? null} />
          {shown && (
            <ChartTooltip
              row={grid[shown.index]}
              series={series}
              x={xs[shown.index]}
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
