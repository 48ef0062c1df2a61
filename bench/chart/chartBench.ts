// A workspace of a base run and 10 tuning runs over 0–12,000 rpm (121 rows, 22
// series) in the real program. Measures the time from a grid change to the
// chart's first frame, and the frame time while the pointer sweeps the plot.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chooseFile, loadBaseRun, loadTuningRun, startProgram } from '../../ui/e2e/harness';

const FRAME_BUDGET_MS = 1000 / 60;
const TUNING_RUNS = 10;
const GRID_CHANGES = Number(process.env.CHART_BENCH_CHANGES ?? 15); // rounds of the grid-change figure
const ANIMATION_SETTLE_MS = 1700;

function runFile(dir: string, name: string, gain: number): string {
  const lines = ['RPM,Torque,Power'];
  for (let rpm = 0; rpm <= 12_000; rpm += 100) {
    const torque = (180 + 220 * Math.sin((rpm / 12_000) * Math.PI)) * gain;
    lines.push(`${rpm},${torque.toFixed(1)},${((torque * rpm) / 7023).toFixed(1)}`);
  }
  const path = join(dir, name);
  writeFileSync(path, `${lines.join('\n')}\n`);
  return path;
}

function stats(values: number[]): { median: number; p95: number; max: number; mean: number } {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return {
    median: at(0.5),
    p95: at(0.95),
    max: sorted[sorted.length - 1],
    mean: values.reduce((a, b) => a + b, 0) / values.length,
  };
}

function row(label: string, values: number[]): void {
  if (values.length === 0) return;
  const s = stats(values);
  const f = (n: number) => n.toFixed(1).padStart(7);
  console.log(
    `${label.padEnd(44)} median ${f(s.median)} ms  p95 ${f(s.p95)} ms  max ${f(s.max)} ms   budget ${FRAME_BUDGET_MS.toFixed(1)} ms  (n=${values.length})`,
  );
}

export async function main(): Promise<void> {
  const dir = mkdtempSync(join(tmpdir(), 'torkvane-chart-bench-'));
  const program = await startProgram();
  const { browser } = program;
  try {
    await loadBaseRun(browser, runFile(dir, 'base.csv', 1));
    for (let i = 0; i < TUNING_RUNS; i++) {
      await loadTuningRun(browser, runFile(dir, `tuning-${i}.csv`, 1.05 + i * 0.03));
    }
    const shape = await browser.execute(() => ({
      rows: document.querySelectorAll('.chart-x-label').length,
      series: document.querySelectorAll('.chart-series').length,
    }));
    console.log(`workspace: base + ${TUNING_RUNS} tuning runs, ${shape.series} series`);
    await browser.pause(ANIMATION_SETTLE_MS);

    // Grid change: clearing the last run rebuilds the grid in the click; time until the frame that
    // shows it has been drawn. The run is loaded again (not timed) before the next round.
    const commit: number[] = [];
    const firstFrame: number[] = [];
    const lastRunFile = join(dir, `tuning-${TUNING_RUNS - 1}.csv`);
    for (let i = 0; i < GRID_CHANGES; i++) {
      const [sync, painted] = await browser.execute(async () => {
        const cards = document.querySelectorAll('[data-testid="tuning-count-row"]');
        const clear = cards[cards.length - 1].querySelector('button') as HTMLButtonElement;
        const t0 = performance.now();
        clear.click();
        const t1 = performance.now();
        await new Promise((resolve) => requestAnimationFrame(resolve));
        // A task queued from the frame callback runs once that frame's rendering is done.
        await new Promise((resolve) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = resolve;
          channel.port2.postMessage(0);
        });
        return [t1 - t0, performance.now() - t0];
      });
      commit.push(sync);
      firstFrame.push(painted);
      await chooseFile(browser, '[data-testid="tuning-upload-input"]', lastRunFile);
      await browser.waitUntil(async () => (await browser.$$('[data-testid="tuning-count"]').length) === TUNING_RUNS);
      await browser.pause(ANIMATION_SETTLE_MS);
    }
    row('grid change: state update and render (sync)', commit);
    row('grid change → chart first frame drawn', firstFrame);

    // Pointer sweep: one pointer move per frame across the plot, left to right and back.
    const sweep = (withPointer: boolean) =>
      browser.execute(async (pointer: boolean) => {
        const root = document.querySelector('[data-testid="power-torque-chart"]') as HTMLElement;
        const rect = root.getBoundingClientRect();
        const y = rect.top + rect.height / 2;
        const from = rect.left + 80;
        const to = rect.left + rect.width - 90;
        const xs: number[] = [];
        for (let x = from; x <= to; x += 4) xs.push(x);
        for (let x = to; x >= from; x -= 4) xs.push(x);
        const intervals: number[] = [];
        const busy: number[] = [];
        await new Promise<void>((resolve) => {
          let last: number | null = null;
          let k = 0;
          const frame = (ts: number) => {
            // Frame callbacks share the frame's start time; the chart's own callback, queued by the
            // previous move, ran just before this one, so the time since the start is its work.
            busy.push(performance.now() - ts);
            if (last !== null) intervals.push(ts - last);
            last = ts;
            if (k >= xs.length) return resolve();
            if (pointer) {
              root.dispatchEvent(new PointerEvent('pointermove', { clientX: xs[k], clientY: y, bubbles: true }));
            }
            k++;
            requestAnimationFrame(frame);
          };
          requestAnimationFrame(frame);
        });
        root.dispatchEvent(new PointerEvent('pointerleave', { bubbles: false }));
        const shown = document.querySelector('[data-testid="chart-tooltip"]') !== null;
        return { intervals, busy, shown };
      }, withPointer);
    const idle = await sweep(false);
    const hover = await sweep(true);
    row('idle: frame interval (reference)', idle.intervals);
    row('pointer sweep: frame interval', hover.intervals);
    row('idle: time into the frame (reference)', idle.busy);
    row('pointer sweep: hover update (script, layout)', hover.busy);
  } finally {
    await program.close();
    rmSync(dir, { recursive: true, force: true });
  }
}
