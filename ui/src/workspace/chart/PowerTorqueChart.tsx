import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent, PointerEvent } from 'react';
import { flushSync } from 'react-dom';
import type { GridRow } from '../../rundata/gridRow';
import type { TuningRun } from '../workspaceTypes';
import { axisTicks } from './axisTicks';
import { ANIMATION_MS, axisLabels, ChartCanvas, X_LABEL_SIZE, Y_LABEL_SIZE } from './ChartCanvas';
import { plotArea, rowPositions, valueToY, type PlotArea } from './chartGeometry';
import { chartSeries, seriesValue, type ChartSeries } from './chartSeries';
import { thinLabels } from './labelThinning';
import { plainNumber } from './plainNumber';
import { rowUnderPointer } from './rowUnderPointer';
import { TextMeasure } from './textMeasure';
import { tooltipLines } from './tooltipFormat';
import { tooltipPlacement } from './tooltipPlacement';
import { usePrefersReducedMotion } from './usePrefersReducedMotion';
import { useRoundedSize } from './useRoundedSize';
import './chart.css';

export interface PowerTorqueChartProps {
  rows: GridRow[];
  tuningRuns: TuningRun[];
}

/** The selected row and where the tooltip points: the pointer's y, or none for the keyboard. */
interface Selection {
  index: number;
  pointerY: number | null;
}

/** Infinite values cannot be placed: the curves break there and the axes leave them out. */
function drawableRows(rows: GridRow[], series: ChartSeries[]): GridRow[] {
  return rows.map((row) => {
    let copy: GridRow | null = null;
    for (const s of series) {
      const value = seriesValue(row, s);
      if (value !== undefined && !Number.isFinite(value)) {
        copy ??= { ...row };
        delete copy[s.key];
      }
    }
    return copy ?? row;
  });
}

function axisValues(rows: GridRow[], series: ChartSeries[], axis: ChartSeries['axis']): number[] {
  const values: number[] = [];
  for (const s of series) {
    if (s.axis !== axis) continue;
    for (const row of rows) {
      const value = seriesValue(row, s);
      if (value !== undefined) values.push(value);
    }
  }
  return values;
}

/** The previous value while `same` says nothing has changed, so memoised work downstream is kept. */
function useStableValue<T>(value: T, same: (a: T, b: T) => boolean): T {
  const kept = useRef(value);
  if (kept.current !== value && !same(kept.current, value)) kept.current = value;
  return kept.current;
}

function sameDrawing(a: ChartSeries[], b: ChartSeries[]): boolean {
  return a.length === b.length && a.every((s, i) => s.key === b[i].key && s.color === b[i].color);
}

function sameRows(a: GridRow[], b: GridRow[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const keysA = Object.keys(a[i]);
    if (keysA.length !== Object.keys(b[i]).length) return false;
    for (const key of keysA) if (!Object.is(a[i][key as keyof GridRow], b[i][key as keyof GridRow])) return false;
  }
  return true;
}

/** Whether the rows are still within their curve animation (first appearance and every change). */
function useAnimationWindow(rows: GridRow[], reducedMotion: boolean): boolean {
  const [settled, setSettled] = useState<GridRow[] | null>(null);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(rows), ANIMATION_MS + 100);
    return () => clearTimeout(timer);
  }, [rows]);
  // Outside the window a resize redraws the curves at once instead of gliding.
  return !reducedMotion && settled !== rows;
}

export function PowerTorqueChart({ rows, tuningRuns }: PowerTorqueChartProps) {
  const rootRef = useRef<HTMLDivElement>(null);
  const tooltipRef = useRef<HTMLDivElement>(null);
  const size = useRoundedSize(rootRef);
  const reducedMotion = usePrefersReducedMotion();

  const series = useMemo(() => chartSeries(tuningRuns), [tuningRuns]);
  // A rename rebuilds the grid with the same values: keep the drawn part as it is then.
  const drawnSeries = useStableValue(series, sameDrawing);
  const drawnRows = useStableValue(rows, sameRows);
  const data = useMemo(() => drawableRows(drawnRows, drawnSeries), [drawnRows, drawnSeries]);
  const animate = useAnimationWindow(drawnRows, reducedMotion);
  const powerTicks = useMemo(() => axisTicks(axisValues(data, drawnSeries, 'power')), [data, drawnSeries]);
  const torqueTicks = useMemo(() => axisTicks(axisValues(data, drawnSeries, 'torque')), [data, drawnSeries]);

  const [fontFamily, setFontFamily] = useState<string | null>(null);
  useLayoutEffect(() => {
    if (rootRef.current) setFontFamily(getComputedStyle(rootRef.current).fontFamily);
  }, []);
  const measure = useMemo(() => (fontFamily === null ? null : new TextMeasure(fontFamily)), [fontFamily]);

  const width = size?.width ?? 0;
  const height = size?.height ?? 0;
  const plot = useMemo(() => plotArea(width, height), [width, height]);
  const positions = useMemo(() => rowPositions(rows.length, plot), [rows.length, plot]);

  const xLabels = useMemo(() => {
    const rpms = drawnRows.map((r) => r.rpm);
    if (!measure) return axisLabels(rpms, []);
    const ticks = drawnRows.map((r, k) => ({
      coord: positions[k],
      size: measure.width(`${plainNumber(r.rpm)} RPM`, X_LABEL_SIZE),
    }));
    return axisLabels(rpms, thinLabels(ticks, 0, width));
  }, [drawnRows, positions, measure, width]);
  const yLabels = useCallback(
    (ticks: number[]) => {
      if (!measure) return axisLabels(ticks, []);
      const labelHeight = measure.lineHeight(Y_LABEL_SIZE);
      const coords = ticks.map((t) => ({ coord: valueToY(t, ticks, plot), size: labelHeight }));
      return axisLabels(ticks, thinLabels(coords, height, 0));
    },
    [measure, plot, height],
  );
  const powerLabels = useMemo(() => yLabels(powerTicks), [yLabels, powerTicks]);
  const torqueLabels = useMemo(() => yLabels(torqueTicks), [yLabels, torqueTicks]);

  // --- hover and keyboard ----------------------------------------------------
  const [selection, setSelection] = useState<Selection | null>(null);
  const [hidden, setHidden] = useState(false);
  const lastIndex = useRef<number | null>(null);
  const focusedBefore = useRef(false);
  const pendingPointer = useRef<{ x: number; y: number } | null>(null);
  const frame = useRef<number | null>(null);

  const selectionRef = useRef<Selection | null>(null);
  const select = useCallback((next: Selection | null) => {
    const prev = selectionRef.current;
    if (prev === next || (prev && next && prev.index === next.index && prev.pointerY === next.pointerY)) return;
    // A new place ends a hide by Escape.
    if (next && prev?.index !== next.index) setHidden(false);
    selectionRef.current = next;
    setSelection(next);
    if (next) lastIndex.current = next.index;
  }, []);
  const clearPointerSelection = useCallback(() => {
    if (selectionRef.current?.pointerY != null) select(null);
  }, [select]);

  // A new grid moves every row: start over with nothing selected.
  const [selectionRows, setSelectionRows] = useState(drawnRows);
  if (selectionRows !== drawnRows) {
    setSelectionRows(drawnRows);
    selectionRef.current = null;
    setSelection(null);
    setHidden(false);
    lastIndex.current = null;
  }

  const layoutRef = useRef({ plot, positions });
  layoutRef.current = { plot, positions };

  const applyPointer = useCallback(() => {
    frame.current = null;
    const pointer = pendingPointer.current;
    const root = rootRef.current;
    if (!pointer || !root) return;
    const rect = root.getBoundingClientRect();
    const x = Math.round(pointer.x - rect.left);
    const y = pointer.y - rect.top;
    const { plot: p, positions: xs } = layoutRef.current;
    // Commit inside this frame, so the hover marks are painted with it.
    flushSync(() => {
      if (x >= p.x0 && x <= p.x1 && y >= p.y0 && y <= p.y1) select({ index: rowUnderPointer(x, xs), pointerY: y });
      else clearPointerSelection();
    });
  }, [select, clearPointerSelection]);

  const onPointerMove = (event: PointerEvent) => {
    pendingPointer.current = { x: event.clientX, y: event.clientY };
    frame.current ??= requestAnimationFrame(applyPointer);
  };
  const onPointerLeave = () => {
    pendingPointer.current = null;
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
    clearPointerSelection();
  };
  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  const onFocus = () => {
    if (focusedBefore.current) return;
    focusedBefore.current = true;
    if (selection?.pointerY == null) select({ index: 0, pointerY: null });
  };
  const onBlur = () => select(null);
  const onKeyDown = (event: KeyboardEvent) => {
    const current = selection?.index ?? lastIndex.current;
    if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
      event.preventDefault();
      const step = event.key === 'ArrowRight' ? 1 : -1;
      const next = current === null ? 0 : current + step;
      if (next < 0 || next >= rows.length) return;
      select({ index: next, pointerY: null });
    } else if (event.key === 'Enter') {
      event.preventDefault();
      if (selection) setHidden((h) => !h);
      else if (current !== null) {
        select({ index: current, pointerY: null });
        setHidden(false);
      }
    } else if (event.key === 'Escape') {
      setHidden(true);
    }
  };

  const visible = selection !== null && !hidden && selection.index < rows.length && size !== null;
  const row = visible ? rows[selection.index] : null;
  const rowX = visible ? positions[selection.index] : 0;
  const pointY = visible ? (selection.pointerY ?? (plot.y0 + height) / 2) : 0;

  // Place the tooltip once its size is known; glide between places, jump when it appears.
  const wasVisible = useRef(false);
  useLayoutEffect(() => {
    const box = tooltipRef.current;
    if (!visible || !box) {
      wasVisible.current = false;
      return;
    }
    const { left, top } = tooltipPlacement(rowX, pointY, box.offsetWidth, box.offsetHeight, plot);
    box.style.transition = wasVisible.current && !reducedMotion ? '' : 'none';
    box.style.transform = `translate(${left}px, ${top}px)`;
    wasVisible.current = true;
  });

  return (
    <div
      ref={rootRef}
      className="power-torque-chart"
      data-testid="power-torque-chart"
      data-width={width}
      data-height={height}
      tabIndex={0}
      onPointerMove={onPointerMove}
      onPointerLeave={onPointerLeave}
      onFocus={onFocus}
      onBlur={onBlur}
      onKeyDown={onKeyDown}
    >
      {size && size.width > 0 && size.height > 0 && (
        <>
          <ChartCanvas
            width={width}
            height={height}
            plot={plot}
            positions={positions}
            data={data}
            series={drawnSeries}
            powerTicks={powerTicks}
            torqueTicks={torqueTicks}
            xLabels={xLabels}
            powerLabels={powerLabels}
            torqueLabels={torqueLabels}
            animate={animate}
          />
          <svg className="chart-overlay" width={width} height={height} aria-hidden>
            {row && (
              <HoverMarks
                row={row}
                x={rowX}
                series={series}
                plot={plot}
                powerTicks={powerTicks}
                torqueTicks={torqueTicks}
              />
            )}
            <AxisTitles plot={plot} />
          </svg>
          {row && (
            <div ref={tooltipRef} className="chart-tooltip" data-testid="chart-tooltip" role="status">
              <div className="chart-tooltip__rpm">{plainNumber(row.rpm)}</div>
              {tooltipLines(row, series).map((line, i) => (
                <div key={i} className="chart-tooltip__item">
                  {line.text}
                </div>
              ))}
            </div>
          )}
        </>
      )}
    </div>
  );
}

interface HoverMarksProps {
  row: GridRow;
  x: number;
  series: ChartSeries[];
  plot: PlotArea;
  powerTicks: number[];
  torqueTicks: number[];
}

function HoverMarks({ row, x, series, plot, powerTicks, torqueTicks }: HoverMarksProps) {
  return (
    <g className="chart-hover">
      <line className="chart-hover__line" x1={x} x2={x} y1={plot.y0} y2={plot.y1} stroke="#CCCCCC" strokeWidth={1} />
      {series.map((s) => {
        const value = seriesValue(row, s);
        if (value === undefined || !Number.isFinite(value)) return null;
        const y = valueToY(value, s.axis === 'power' ? powerTicks : torqueTicks, plot);
        return (
          <circle
            key={s.key}
            className="chart-hover__dot"
            data-key={s.key}
            cx={x}
            cy={y}
            r={4}
            fill={s.color}
            stroke="#FFFFFF"
            strokeWidth={2}
          />
        );
      })}
    </g>
  );
}

function AxisTitles({ plot }: { plot: PlotArea }) {
  const middle = plot.y0 + (plot.y1 - plot.y0) / 2;
  const leftLine = plot.x0 - 60 + 5;
  const rightLine = plot.x1 + 60 - 5;
  return (
    <g className="chart-axis-titles" fill="#666666" fontSize={16}>
      <text
        className="chart-axis-title chart-axis-title--power"
        transform={`translate(${leftLine} ${middle}) rotate(-90)`}
        textAnchor="start"
        dominantBaseline="central"
      >
        PS
      </text>
      <text
        className="chart-axis-title chart-axis-title--torque"
        transform={`translate(${rightLine} ${middle}) rotate(90)`}
        textAnchor="end"
        dominantBaseline="central"
      >
        Nm
      </text>
    </g>
  );
}
