import type { GridRow } from '../../rundata/gridRow';
import { seriesValue, type ChartSeries } from './chartSeries';

/** Infinite values cannot be placed: the curves break there and the axes leave them out. */
export function drawableRows(grid: GridRow[], series: ChartSeries[]): GridRow[] {
  return grid.map((row) => {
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

/** Every value the series of one axis hold over the grid. */
export function axisValues(grid: GridRow[], series: ChartSeries[], axis: ChartSeries['axis']): number[] {
  const values: number[] = [];
  for (const s of series) {
    if (s.axis !== axis) continue;
    for (const row of grid) {
      const value = seriesValue(row, s);
      if (value !== undefined) values.push(value);
    }
  }
  return values;
}

/** The same curves in the same colours: a rename changes neither. */
export function sameDrawing(a: ChartSeries[], b: ChartSeries[]): boolean {
  return a.length === b.length && a.every((s, i) => s.key === b[i].key && s.color === b[i].color);
}

export function sameRows(a: GridRow[], b: GridRow[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const keysA = Object.keys(a[i]);
    if (keysA.length !== Object.keys(b[i]).length) return false;
    for (const key of keysA) if (!Object.is(a[i][key as keyof GridRow], b[i][key as keyof GridRow])) return false;
  }
  return true;
}

/** The same numbers in the same order (engine speeds of an axis, its ticks). */
export function sameNumbers(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((v, i) => Object.is(v, b[i]));
}
