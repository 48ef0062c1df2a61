import { useEffect, useId, useMemo, useRef, useState } from 'react';
import type { GridRow } from '../rundata/gridRow';
import { ChartCanvas } from './ChartCanvas';
import { chartLayout } from './chartLayout';
import { ChartOverlay } from './ChartOverlay';
import type { ChartSeries } from './chartSeries';
import { ANIMATION_SETTLED_MS } from './chartStyle';
import { chartName, CHART_KEYS_HELP, readoutText } from './chartText';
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

  // To a screen reader the drawing is one picture with a name; the keys and the
  // readout are told apart from it. The readout's live region is always there,
  // so that the first value is announced as well.
  const helpId = useId();
  const name = useMemo(() => chartName(rows, series), [rows, series]);
  return (
    <>
      <div
        ref={rootRef}
        className="power-torque-chart"
        data-testid="power-torque-chart"
        data-width={width}
        data-height={height}
        tabIndex={0}
        role="img"
        aria-roledescription="Diagramm"
        aria-label={name}
        aria-describedby={helpId}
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
      <p id={helpId} hidden>
        {CHART_KEYS_HELP}
      </p>
      <div className="visually-hidden" role="status" data-testid="chart-readout">
        {shown && readoutText(grid[shown.index], series)}
      </div>
    </>
  );
}
