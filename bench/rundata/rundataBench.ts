// Run file reader and comparison grid speed, each next to its reference from the same run.
// Start with: node bench/rundata/run.mjs [reader] [grid] [rename]   (after npm ci in ui/)
import { buildComparisonGrid } from '../../ui/src/rundata/comparisonGrid';
import { parseRunText } from '../../ui/src/rundata/readRunFile';
import type { RunPoint } from '../../ui/src/rundata/runPoint';
import { addTuningRun, createWorkspaceState, deliverBaseRun, deliverTuningRun, renameTuningRun } from '../../ui/src/workspace/workspaceState';
import { buildComparisonGridByScan } from '../../ui/test-support/comparisonGridByScan';
import { parseRunText as parseWithPapa } from '../../ui/test-support/papaRunReader';
import { verdict } from '../verdict';

const FILE_ROWS = 1_000_000;
const RUNS = 10;
const RPM_FROM = 1000;
const RPM_TO = 7000;

/** Deterministic pseudo-random numbers in [0, 1). */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

/** A dyno log: time, speed rising from 1000 to 7000 rpm with jitter, torque, power, boost. */
function runFileText(rows: number): string {
  const next = random(7);
  const lines = ['Time (s),Engine Speed (RPM),Torque (Nm),Power (PS),Boost (bar)'];
  for (let i = 0; i < rows; i++) {
    const rpm = RPM_FROM + ((RPM_TO - RPM_FROM) * i) / rows + next() * 2;
    const torque = 250 + 150 * Math.sin(rpm / 2500) + next();
    const power = (torque * rpm) / 7023.5;
    lines.push(`${(i / 1000).toFixed(3)},${rpm.toFixed(2)},${torque.toFixed(2)},${power.toFixed(2)},${(1 + next()).toFixed(3)}`);
  }
  return lines.join('\r\n');
}

/** A run as the reader delivers it: speeds rising with jitter, points made in file order. */
function sortedRun(points: number, seed: number): RunPoint[] {
  const next = random(seed);
  const run: RunPoint[] = [];
  for (let i = 0; i < points; i++) {
    const rpm = RPM_FROM + ((RPM_TO - RPM_FROM) * (i + next() * 20)) / points;
    run.push({ rpm, torque: 200 + next() * 200, power: 100 + next() * 200 });
  }
  return run.sort((a, b) => a.rpm - b.rpm);
}

const collectGarbage = (globalThis as { gc?: () => void }).gc ?? (() => {});

/** Processor time of this process in milliseconds (all its threads, garbage collector included). */
function cpuNow(): number {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
}

/**
 * Best of `reps` runs of `work` in processor milliseconds, each from a collected heap: the
 * machine is shared, and for runs of seconds wall time would bill other processes' turns to
 * whoever runs then.
 */
function cpuTime(reps: number, work: () => unknown): number {
  let best = Infinity;
  for (let i = 0; i < reps; i++) {
    collectGarbage();
    const start = cpuNow();
    work();
    best = Math.min(best, cpuNow() - start);
  }
  return best;
}

/**
 * Best of `reps` runs of `work` in wall milliseconds, for runs far shorter than a scheduler
 * tick, where processor time is too coarse and the best run is an undisturbed one.
 */
function wallTime(reps: number, work: () => unknown): number {
  let best = Infinity;
  for (let i = 0; i < reps; i++) {
    const start = performance.now();
    work();
    best = Math.min(best, performance.now() - start);
  }
  return best;
}

const ms = (t: number) => (t < 1 ? t.toFixed(3) : t < 100 ? t.toFixed(2) : t.toFixed(0)).padStart(9);

/** `Papa.parse` on text, handed in by the runner (the bench folder has no packages of its own). */
export type ParseText = (text: string, config: Record<string, unknown>) => unknown;

function benchReader(papaParse: ParseText): void {
  const text = runFileText(FILE_ROWS);
  const megabytes = text.length / 1e6;
  const settings = { header: true, dynamicTyping: true, skipEmptyLines: true };
  // Warm all up once, then alternate so that none gets a quieter machine.
  papaParse(text.slice(0, 1e6), settings);
  parseWithPapa(text.slice(0, 1e6));
  parseRunText(text.slice(0, 1e6));
  const best = { papa: Infinity, former: Infinity, ours: Infinity };
  let points = 0;
  for (let i = 0; i < 5; i++) {
    best.papa = Math.min(best.papa, cpuTime(1, () => papaParse(text, settings)));
    best.former = Math.min(best.former, cpuTime(1, () => parseWithPapa(text)));
    best.ours = Math.min(best.ours, cpuTime(1, () => (points = parseRunText(text)?.length ?? 0)));
  }
  const rate = (t: number) => (megabytes / (t / 1000)).toFixed(1).padStart(9);
  console.log(`\nRun file: ${FILE_ROWS.toLocaleString('en')} rows, ${megabytes.toFixed(1)} MB, ${points.toLocaleString('en')} points kept`);
  console.log('                                     cpu ms      MB/s');
  console.log(`Papa.parse, the three settings   ${ms(best.papa)} ${rate(best.papa)}`);
  console.log(`former reader (on Papa.parse)    ${ms(best.former)} ${rate(best.former)}`);
  console.log(`parseRunText                     ${ms(best.ours)} ${rate(best.ours)}`);
  console.log(`throughput vs the three settings ${(best.papa / best.ours).toFixed(2).padStart(9)}   (target >= 3.00)   ${verdict(best.papa / best.ours, (r) => r >= 3)}`);
}

function benchGrid(): void {
  console.log(`\nComparison grid: ${RUNS} runs over ${RPM_FROM}-${RPM_TO} rpm`);
  console.log('points/run       search ms   x prev   plain scan ms   x prev   speed-up');
  // Warm both builders up on a small workspace first.
  const warm = Array.from({ length: RUNS }, (_, i) => sortedRun(10_000, 50 + i));
  wallTime(50, () => buildComparisonGrid(warm[0], warm.slice(1)));
  wallTime(2, () => buildComparisonGridByScan(warm[0], warm.slice(1)));
  let previous: { fast: number; scan: number } | null = null;
  let worstGrowth: number | undefined;
  for (const points of [10_000, 100_000, 1_000_000]) {
    const runs = Array.from({ length: RUNS }, (_, i) => sortedRun(points, i + 1));
    const [base, ...tuned] = runs;
    const fast = wallTime(200, () => buildComparisonGrid(base, tuned));
    const scan = wallTime(points >= 1_000_000 ? 1 : 3, () => buildComparisonGridByScan(base, tuned));
    const growth = (now: number, before: number | undefined) => (before === undefined ? '' : `x${(now / before).toFixed(2)}`).padStart(8);
    console.log(
      `${points.toLocaleString('en').padStart(10)}   ${ms(fast).padStart(13)} ${growth(fast, previous?.fast)}   ${ms(scan).padStart(13)} ${growth(scan, previous?.scan)}   ${(scan / fast).toFixed(0).padStart(7)}x`,
    );
    if (previous) worstGrowth = Math.max(worstGrowth ?? 0, fast / previous.fast);
    previous = { fast, scan };
  }
  console.log(`target: ten times the points costs at most x2.00 for the search   ${verdict(worstGrowth, (g) => g <= 2)}`);
}

function benchRename(): void {
  const points = 100_000;
  let state = deliverBaseRun(createWorkspaceState(), sortedRun(points, 100));
  for (let i = 1; i < RUNS; i++) {
    state = addTuningRun(state, i);
    state = deliverTuningRun(state, state.tuningRuns[i - 1].id, new File([], 'run.csv'), sortedRun(points, 100 + i));
  }
  const id = state.tuningRuns[0].id;
  let name = '';
  const keystroke = wallTime(50, () => (state = renameTuningRun(state, id, (name += 'x'))));
  console.log(`\nOne keystroke in a run name (grid rebuilt), ${RUNS} runs x ${points.toLocaleString('en')} points: ${keystroke.toFixed(3)} ms`);
}

/** Runs the parts named in `only` (reader, grid, rename), or all of them. */
export function main(papaParse: ParseText, only: string[]): void {
  const wanted = (part: string) => only.length === 0 || only.includes(part);
  if (wanted('reader')) benchReader(papaParse);
  if (wanted('grid')) benchGrid();
  if (wanted('rename')) benchRename();
}
