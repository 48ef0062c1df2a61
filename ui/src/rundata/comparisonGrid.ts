import type { GridRow } from './gridRow';
import type { RunPoint } from './runPoint';

const BUCKET_WIDTH = 100;
/** A point matches a bucket when it lies strictly closer than this. */
const WINDOW_HALF_WIDTH = 150;
/** From here on every double is a whole number and `rpm / 100` may round. */
const EXACT_LIMIT = 2 ** 52;

/**
 * The 100 rpm bucket of an engine speed: 100 times the whole number nearest to rpm / 100,
 * halfway going up. Computed on the exact quotient: `Math.round(rpm / 100)` alone would round
 * the quotient first and put e.g. 1049.9999999999998 into 1100.
 */
export function bucketOf(rpm: number): number {
  if (!Number.isFinite(rpm)) return rpm;
  if (Math.abs(rpm) < EXACT_LIMIT) {
    let k = Math.floor(rpm / BUCKET_WIDTH + 0.5);
    // k * 100 ± 50 are exact here, so these comparisons are exact too.
    if (rpm < k * BUCKET_WIDTH - BUCKET_WIDTH / 2) k -= 1;
    else if (rpm >= k * BUCKET_WIDTH + BUCKET_WIDTH / 2) k += 1;
    return k * BUCKET_WIDTH + 0;
  }
  // Huge speeds are whole numbers: round the quotient in integer arithmetic.
  const r = BigInt(rpm);
  const shifted = r + 50n;
  let k = shifted / 100n;
  if (shifted < 0n && k * 100n !== shifted) k -= 1n;
  return Number(k * 100n);
}

function inWindow(rpm: number, bucket: number): boolean {
  return Math.abs(rpm - bucket) < WINDOW_HALF_WIDTH;
}

function hasPoints(baseRun: RunPoint[], tuningRuns: RunPoint[][]): boolean {
  return baseRun.length > 0 || tuningRuns.some((run) => run.length > 0);
}

/** Assembles one row from each run's match (undefined: no match); null when the row is dropped. */
function makeRow(bucket: number, base: RunPoint | undefined, tuned: (RunPoint | undefined)[]): GridRow | null {
  const row: GridRow = { rpm: bucket };
  let anyTuned = false;
  if (base !== undefined) {
    row.oriTorque = base.torque;
    row.oriPower = base.power;
  }
  for (let i = 0; i < tuned.length; i++) {
    const point = tuned[i];
    if (point === undefined) continue;
    row[`tunedTorque_${i}`] = point.torque;
    row[`tunedPower_${i}`] = point.power;
    anyTuned = true;
  }
  // A base-only row is kept for a real torque value only; "not 0" includes NaN and infinities.
  if (anyTuned || (base !== undefined && base.torque !== 0)) return row;
  return null;
}

/**
 * First index in [from, run.length) whose point satisfies `pred`, where `pred` is false up to
 * some index and true from there on. Gallops from `from`, so a hit near the start is cheap.
 */
function firstFrom(run: RunPoint[], from: number, pred: (p: RunPoint) => boolean): number {
  let lo = from;
  let step = 1;
  let hi = from;
  while (hi < run.length && !pred(run[hi])) {
    lo = hi + 1;
    hi = from + step;
    step *= 2;
  }
  if (hi > run.length) hi = run.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (pred(run[mid])) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

/** The distinct finite buckets of one sorted run, ascending; one gallop per bucket. */
function runBuckets(run: RunPoint[], out: number[]): void {
  let i = 0;
  while (i < run.length) {
    const bucket = bucketOf(run[i].rpm);
    if (Number.isNaN(bucket) || bucket === Infinity) return;
    if (bucket !== -Infinity) out.push(bucket);
    i = firstFrom(run, i + 1, (p) => !(bucketOf(p.rpm) <= bucket));
  }
}

/**
 * Puts the base run and the tuning runs onto one grid of 100 rpm buckets. Each run must be sorted
 * by ascending rpm (equal speeds in file order), as the run file reader delivers them; the
 * tuning run at position i fills the fields with suffix i.
 *
 * The work follows the number of buckets, not of points: buckets and matches are found by
 * binary search in the sorted runs.
 */
export function buildComparisonGrid(baseRun: RunPoint[], tuningRuns: RunPoint[][]): GridRow[] {
  if (!hasPoints(baseRun, tuningRuns)) return [];

  const runs = [baseRun, ...tuningRuns];
  const all: number[] = [];
  for (const run of runs) runBuckets(run, all);
  all.sort((a, b) => a - b);

  const cursors = new Array<number>(runs.length).fill(0);
  const grid: GridRow[] = [];
  let previous = NaN;
  for (const bucket of all) {
    if (bucket === previous) continue;
    previous = bucket;
    const matches = runs.map((run, r) => {
      // The first point whose offset from the bucket is above -150; rounding of the
      // subtraction is monotone, so this predicate splits the sorted run in two.
      const at = firstFrom(run, cursors[r], (p) => p.rpm - bucket > -WINDOW_HALF_WIDTH);
      cursors[r] = at;
      return at < run.length && inWindow(run[at].rpm, bucket) ? run[at] : undefined;
    });
    const row = makeRow(bucket, matches[0], matches.slice(1));
    if (row !== null) grid.push(row);
  }
  return grid;
}

/**
 * The same grid by the plain rule: every point's bucket, then for each bucket a scan of each
 * run for its first point in the window. Kept as the reference for tests and benchmarks.
 */
export function buildComparisonGridByScan(baseRun: RunPoint[], tuningRuns: RunPoint[][]): GridRow[] {
  if (!hasPoints(baseRun, tuningRuns)) return [];
  const runs = [baseRun, ...tuningRuns];
  const buckets = new Set<number>();
  for (const run of runs) for (const p of run) buckets.add(bucketOf(p.rpm));
  const grid: GridRow[] = [];
  for (const bucket of [...buckets].sort((a, b) => a - b)) {
    const matches = runs.map((run) => run.find((p) => inWindow(p.rpm, bucket)));
    const row = makeRow(bucket, matches[0], matches.slice(1));
    if (row !== null) grid.push(row);
  }
  return grid;
}
