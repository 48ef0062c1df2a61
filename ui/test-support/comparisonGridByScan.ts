import { bucketOf } from '../src/rundata/comparisonGrid';
import type { GridRow } from '../src/rundata/gridRow';
import type { RunPoint } from '../src/rundata/runPoint';

/**
 * The comparison grid by the plain rule: every point's bucket, then for each bucket a scan of
 * each run for its first point less than 150 rpm away. The reference for the grid's tests and
 * benchmark.
 */
export function buildComparisonGridByScan(baseRun: RunPoint[], tuningRuns: RunPoint[][]): GridRow[] {
  const runs = [baseRun, ...tuningRuns];
  const buckets = new Set<number>();
  for (const run of runs) for (const p of run) buckets.add(bucketOf(p.rpm));
  const grid: GridRow[] = [];
  for (const bucket of [...buckets].sort((a, b) => a - b)) {
    const [base, ...tuned] = runs.map((run) => run.find((p) => Math.abs(p.rpm - bucket) < 150));
    const row: GridRow = { rpm: bucket };
    if (base !== undefined) {
      row.oriTorque = base.torque;
      row.oriPower = base.power;
    }
    let anyTuned = false;
    tuned.forEach((point, i) => {
      if (point === undefined) return;
      row[`tunedTorque_${i}`] = point.torque;
      row[`tunedPower_${i}`] = point.power;
      anyTuned = true;
    });
    if (anyTuned || (base !== undefined && base.torque !== 0)) grid.push(row);
  }
  return grid;
}
