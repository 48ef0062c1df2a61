import type { GridRow } from '../rundata/gridRow';
import type { ChartSeries } from './chartSeries';

/** The same curves in the same colours: a rename changes neither. */
export function sameDrawing(a: readonly ChartSeries[], b: readonly ChartSeries[]): boolean {
  return a.length === b.length && a.every((s, i) => s.key === b[i].key && s.color === b[i].color);
}

/** The same rows with the same values: a rename rebuilds the grid without changing it. */
export function sameRows(a: readonly GridRow[], b: readonly GridRow[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const keysA = Object.keys(a[i]);
    if (keysA.length !== Object.keys(b[i]).length) return false;
    for (const key of keysA) if (!Object.is(a[i][key as keyof GridRow], b[i][key as keyof GridRow])) return false;
  }
  return true;
}
