import type { GridRow } from '../rundata/gridRow';
import { seriesValue, type ChartSeries } from './chartSeries';
import { plainNumber } from './plainNumber';

export interface TooltipLine {
  name: string;
  text: string;
}

/** Orders names by UTF-16 code units ("Z" before "a", "Run 10" before "Run 2"). */
function byCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * One line per series that holds a value in the row, "name : value", sorted by
 * name; equal names keep the series order (the sort is stable).
 */
export function tooltipLines(row: GridRow, series: readonly ChartSeries[]): TooltipLine[] {
  const lines: TooltipLine[] = [];
  for (const s of series) {
    const value = seriesValue(row, s);
    if (value !== undefined) lines.push({ name: s.name, text: `${s.name} : ${plainNumber(value)}` });
  }
  return lines.sort((a, b) => byCodeUnits(a.name, b.name));
}
