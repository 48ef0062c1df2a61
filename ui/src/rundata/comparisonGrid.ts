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
 * some index and true from there on. The search starts at `from`, then at `guess`, gallops from
 * there until the answer is bracketed and finishes with a binary search, so a good guess costs a
 * few probes and a poor one no more than a gallop and a binary search over the run.
 */
function firstFrom(run: RunPoint[], from: number, guess: number, pred: (p: RunPoint) => boolean): number {
  const end = run.length;
  if (from >= end || pred(run[from])) return from;
  // run[from] fails, so the answer lies in (from, end].
  if (from + 1 === end) return end;
  const g = Number.isFinite(guess) ? Math.min(Math.max(Math.round(guess), from + 1), end - 1) : from + 1;
  let lo = from + 1; // run[lo - 1] fails
  let hi = end; // run[hi] passes, or hi is the end
  // Gallop away from the guess, towards the answer, until it is bracketed.
  if (!pred(run[g])) {
    lo = g + 1;
    for (let step = 1; g + step < hi; step *= 2) {
      if (pred(run[g + step])) {
        hi = g + step;
        break;
      }
      lo = g + step + 1;
    }
  } else {
    hi = g;
    for (let step = 1; g - step >= lo; step *= 2) {
      if (!pred(run[g - step])) {
        lo = g - step + 1;
        break;
      }
      hi = g - step;
    }
  }
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (pred(run[mid])) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

/** A sorted run's distinct finite buckets, ascending, each with the index of its first point. */
interface RunBuckets {
  buckets: number[];
  /** `starts[j]` is the first point of `buckets[j]`; one more entry marks where they end. */
  starts: number[];
}

/**
 * Where speed `target` is reached after index `at`: the secant through the starts of the last
 * two buckets, which follows the local sampling rate, else a straight line to the run's end.
 */
function guessIndex(run: RunPoint[], previous: number, at: number, target: number): number {
  const [a, b] = previous >= 0 ? [previous, at] : [at, run.length - 1];
  const guess = at + ((target - run[at].rpm) * (b - a)) / (run[b].rpm - run[a].rpm);
  if (previous >= 0 && !Number.isFinite(guess)) return guessIndex(run, -1, at, target);
  return guess;
}

/** One search per bucket, so the cost follows the buckets, not the points. */
function runBuckets(run: RunPoint[]): RunBuckets {
  const buckets: number[] = [];
  const starts: number[] = [];
  let i = 0;
  let previous = -1;
  while (i < run.length) {
    const bucket = bucketOf(run[i].rpm);
    if (Number.isNaN(bucket) || bucket === Infinity) break;
    if (bucket !== -Infinity) {
      buckets.push(bucket);
      starts.push(i);
    }
    const guess = guessIndex(run, previous, i, bucket + BUCKET_WIDTH / 2);
    previous = i;
    i = firstFrom(run, i + 1, guess, (p) => !(bucketOf(p.rpm) <= bucket));
  }
  starts.push(i);
  return { buckets, starts };
}

/**
 * Puts the base run and the tuning runs onto one grid of 100 rpm buckets. Each run must be sorted
 * by ascending rpm (equal speeds in file order), as the run file reader delivers them; the
 * tuning run at position i fills the fields with suffix i.
 *
 * The work follows the number of buckets, not of points: each run's buckets are found by
 * search in the sorted points, and a bucket's match starts where the bucket below its window
 * begins, which is usually the match itself.
 */
export function buildComparisonGrid(baseRun: RunPoint[], tuningRuns: RunPoint[][]): GridRow[] {
  if (!hasPoints(baseRun, tuningRuns)) return [];

  const runs = [baseRun, ...tuningRuns];
  const indexes = runs.map(runBuckets);
  const all = indexes.flatMap((index) => index.buckets).sort((a, b) => a - b);

  const cursors = new Array<number>(runs.length).fill(0);
  const next = new Array<number>(runs.length).fill(0);
  const grid: GridRow[] = [];
  let previous = NaN;
  for (const bucket of all) {
    if (bucket === previous) continue;
    previous = bucket;
    const matches = runs.map((run, r) => {
      // Every point before the run's first bucket at or above bucket - 100 lies below
      // bucket - 150, so the search can start there (while bucket - 100 is exact).
      const { buckets, starts } = indexes[r];
      let j = next[r];
      while (j < buckets.length && buckets[j] < bucket - BUCKET_WIDTH) j++;
      next[r] = j;
      const from = Math.abs(bucket) < EXACT_LIMIT ? Math.max(cursors[r], starts[j]) : cursors[r];
      // The first point whose offset from the bucket is above -150; rounding of the
      // subtraction is monotone, so this predicate splits the sorted run in two.
      const at = firstFrom(run, from, from + 1, (p) => p.rpm - bucket > -WINDOW_HALF_WIDTH);
      cursors[r] = at;
      return at < run.length && inWindow(run[at].rpm, bucket) ? run[at] : undefined;
    });
    const row = makeRow(bucket, matches[0], matches.slice(1));
    if (row !== null) grid.push(row);
  }
  return grid;
}
