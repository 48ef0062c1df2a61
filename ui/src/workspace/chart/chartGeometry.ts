/** Fixed layout of the chart inside its W × H box. */
export const MARGIN = { top: 20, right: 30, bottom: 20, left: 20 } as const;
export const Y_AXIS_WIDTH = 60;
export const X_AXIS_HEIGHT = 30;

export interface PlotArea {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
}

export function plotArea(width: number, height: number): PlotArea {
  return {
    x0: MARGIN.left + Y_AXIS_WIDTH,
    x1: width - MARGIN.right - Y_AXIS_WIDTH,
    y0: MARGIN.top,
    y1: height - MARGIN.bottom - X_AXIS_HEIGHT,
  };
}

/** Rows stand evenly over the plot width whatever their rpm; one row stands in the middle. */
export function rowPositions(count: number, plot: PlotArea): number[] {
  const span = plot.x1 - plot.x0;
  if (count === 1) return [plot.x0 + span / 2];
  return Array.from({ length: count }, (_, k) => plot.x0 + (k * span) / (count - 1));
}

/** Linear value → y over the ticks' range: lowest tick at the plot's bottom, highest at its top. */
export function valueToY(value: number, ticks: readonly number[], plot: PlotArea): number {
  const lo = ticks[0];
  const hi = ticks[ticks.length - 1];
  return plot.y1 - ((value - lo) / (hi - lo)) * (plot.y1 - plot.y0);
}
