import type { GridRow } from '../rundata/gridRow';
import { axisTicks } from './axisTicks';
import { seriesValue, type ChartSeries, type SeriesAxis } from './chartSeries';
import { X_LABEL_SIZE, Y_LABEL_SIZE } from './chartStyle';
import { thinLabels, type TickLabel } from './labelThinning';
import { plainNumber } from './plainNumber';
import type { CurvePoint } from './steffenCurve';

/** Fixed layout of the chart inside its W × H box. */
export const MARGIN = { top: 20, right: 30, bottom: 20, left: 20 } as const;
export const Y_AXIS_WIDTH = 60;
export const X_AXIS_HEIGHT = 30;

export interface Size {
  width: number;
  height: number;
}

export interface PlotArea {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
}

/** Sizes of label text as the chart renders it. */
export interface LabelMeasure {
  width(text: string, fontSize: number): number;
  /** The height of a line of text at this size. */
  lineHeight(fontSize: number): number;
}

/** A label that fits, with its tick. */
export interface AxisLabel {
  value: number;
  /** The tick's place along its axis (x across, y upwards). */
  at: number;
  /** The label's centre along the axis; only the last label may stand off its tick. */
  labelAt: number;
}

export interface ValueAxis {
  /** All five ticks: the axis runs from the first to the last. */
  ticks: number[];
  /** The ticks whose labels fit; only they get tick marks. */
  labels: AxisLabel[];
}

export interface Curve {
  series: ChartSeries;
  /** One point per row, at the row's x; y is null where the row holds no value that can be placed. */
  points: CurvePoint[];
}

export interface ChartLayout extends Size {
  plot: PlotArea;
  /** The x of every row. */
  xs: number[];
  /** The engine-speed labels that fit. */
  rpmLabels: AxisLabel[];
  power: ValueAxis;
  torque: ValueAxis;
  /** Every series' curve, in drawing order. */
  curves: Curve[];
}

/**
 * Every coordinate the chart draws at, worked out in one place: the plot area,
 * each row's x, the ticks and the labels that fit (none until `measure` can
 * size them), and the curve points. Values that are not finite cannot be
 * placed: the curves break there and the axes leave them out.
 */
export function chartLayout(
  rows: readonly GridRow[],
  series: readonly ChartSeries[],
  size: Size,
  measure: LabelMeasure | null,
): ChartLayout {
  const { width, height } = size;
  const plot = plotArea(width, height);
  const xs = rowPositions(rows.length, plot);
  const ticksOf = (axis: SeriesAxis) => axisTicks(axisValues(rows, series, axis));
  const powerTicks = ticksOf('power');
  const torqueTicks = ticksOf('torque');

  const rpmTicks = rows.map((row, k) => ({
    coord: xs[k],
    size: measure ? measure.width(rpmLabel(row.rpm), X_LABEL_SIZE) : 0,
  }));
  const valueAxis = (ticks: number[]): ValueAxis => {
    const lineHeight = measure ? measure.lineHeight(Y_LABEL_SIZE) : 0;
    const coords = ticks.map((t) => ({ coord: valueToY(t, ticks, plot), size: lineHeight }));
    return { ticks, labels: measure ? fitting(ticks, coords, height, 0) : [] };
  };

  return {
    width,
    height,
    plot,
    xs,
    rpmLabels: measure ? fitting(rows.map((row) => row.rpm), rpmTicks, 0, width) : [],
    power: valueAxis(powerTicks),
    torque: valueAxis(torqueTicks),
    curves: series.map((s) => {
      const ticks = s.axis === 'power' ? powerTicks : torqueTicks;
      return {
        series: s,
        points: rows.map((row, k) => {
          const value = seriesValue(row, s);
          const placed = value !== undefined && Number.isFinite(value);
          return { x: xs[k], y: placed ? valueToY(value, ticks, plot) : null };
        }),
      };
    }),
  };
}

/** An engine-speed label's text. */
export function rpmLabel(rpm: number): string {
  return `${plainNumber(rpm)} RPM`;
}

function plotArea(width: number, height: number): PlotArea {
  return {
    x0: MARGIN.left + Y_AXIS_WIDTH,
    x1: width - MARGIN.right - Y_AXIS_WIDTH,
    y0: MARGIN.top,
    y1: height - MARGIN.bottom - X_AXIS_HEIGHT,
  };
}

/** Rows stand evenly over the plot width whatever their rpm; one row stands in the middle. */
function rowPositions(count: number, plot: PlotArea): number[] {
  const span = plot.x1 - plot.x0;
  if (count === 1) return [plot.x0 + span / 2];
  return Array.from({ length: count }, (_, k) => plot.x0 + (k * span) / (count - 1));
}

/** Linear value → y over the ticks' range: lowest tick at the plot's bottom, highest at its top. */
function valueToY(value: number, ticks: readonly number[], plot: PlotArea): number {
  const lo = ticks[0];
  const hi = ticks[ticks.length - 1];
  return plot.y1 - ((value - lo) / (hi - lo)) * (plot.y1 - plot.y0);
}

/** Every value the series of one axis hold over the rows. */
function axisValues(rows: readonly GridRow[], series: readonly ChartSeries[], axis: SeriesAxis): number[] {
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

function fitting(values: readonly number[], ticks: readonly TickLabel[], start: number, end: number): AxisLabel[] {
  return thinLabels(ticks, start, end).map((s) => ({ value: values[s.index], at: ticks[s.index].coord, labelAt: s.labelCoord }));
}
