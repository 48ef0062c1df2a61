import type { PlotArea } from './chartLayout';

const OFFSET = 10;

/**
 * The tooltip box's top-left corner: 10 px right of and below the point,
 * flipped to the other side where it would cross the plot's right or bottom
 * edge, and never left of or above the plot.
 */
export function tooltipPlacement(
  px: number,
  py: number,
  width: number,
  height: number,
  plot: PlotArea,
): { left: number; top: number } {
  let left = px + OFFSET;
  if (left + width > plot.x1) left = px - OFFSET - width;
  let top = py + OFFSET;
  if (top + height > plot.y1) top = py - OFFSET - height;
  return { left: Math.max(left, plot.x0), top: Math.max(top, plot.y0) };
}
