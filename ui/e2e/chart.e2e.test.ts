import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { chooseFile, fixture, loadBaseRun, loadTuningRun, startProgram, type Program } from './harness';

// The power and torque chart in the real program: fixtures loaded through the
// file inputs, the chart read back from its SVG, the pointer and keys sent
// through WebDriver.

const CHART = '[data-testid="power-torque-chart"]';
const ANIMATION_SETTLE_MS = 1700;

let program: Program | undefined;
afterEach(async () => {
  await program?.close();
  program = undefined;
});

async function start(base: string | null, tuning: string[] = []): Promise<WebdriverIO.Browser> {
  program = await startProgram();
  const { browser } = program;
  if (base) await loadBaseRun(browser, fixture(base));
  for (const file of tuning) await loadTuningRun(browser, fixture(file));
  await browser.$(CHART).waitForExist({ timeout: 10_000 });
  await browser.pause(ANIMATION_SETTLE_MS);
  return browser;
}

interface ChartSnapshot {
  left: number;
  top: number;
  width: number;
  height: number;
  paths: Record<string, string>;
  xLabels: { text: string; x: number; left: number; right: number }[];
  xTickMarks: number[];
  yLabels: { left: string[]; right: string[] };
  tooltip: string[] | null;
  hoverX: number | null;
  dots: string[];
  focused: boolean;
}

function snapshot(browser: WebdriverIO.Browser): Promise<ChartSnapshot> {
  return browser.execute((selector: string) => {
    const root = document.querySelector(selector) as HTMLElement;
    const rect = root.getBoundingClientRect();
    const paths: Record<string, string> = {};
    root.querySelectorAll('.chart-series').forEach((g) => {
      const key = Array.from(g.classList).find((c) => c.startsWith('chart-series--'))!.slice('chart-series--'.length);
      paths[key] = g.querySelector('path.chart-series__curve')?.getAttribute('d') ?? '';
    });
    const xLabels = Array.from(root.querySelectorAll<SVGTextElement>('.chart-x-label')).map((t) => {
      const box = t.getBBox();
      return { text: t.textContent ?? '', x: Number(t.getAttribute('x')), left: box.x, right: box.x + box.width };
    });
    const xTickMarks = Array.from(root.querySelectorAll('.recharts-xAxis .recharts-cartesian-axis-tick-line')).map((l) =>
      Number(l.getAttribute('x1')),
    );
    const texts = (cls: string) => Array.from(root.querySelectorAll(cls)).map((t) => t.textContent ?? '');
    const tooltip = root.querySelector('[data-testid="chart-tooltip"]');
    const hover = root.querySelector('.chart-hover__line');
    return {
      left: rect.left,
      top: rect.top,
      width: rect.width,
      height: rect.height,
      paths,
      xLabels,
      xTickMarks,
      yLabels: { left: texts('.chart-y-label--left'), right: texts('.chart-y-label--right') },
      tooltip: tooltip ? Array.from(tooltip.children).map((c) => c.textContent ?? '') : null,
      hoverX: hover ? Number(hover.getAttribute('x1')) : null,
      dots: Array.from(root.querySelectorAll('.chart-hover__dot')).map((d) => d.getAttribute('data-key') ?? ''),
      focused: document.activeElement === root,
    };
  }, CHART) as Promise<ChartSnapshot>;
}

/** Moves the pointer to (x, y) in the chart's own coordinates and waits for the next frame to apply it. */
async function pointAt(browser: WebdriverIO.Browser, x: number, y: number): Promise<ChartSnapshot> {
  const { left, top } = await snapshot(browser);
  await browser
    .action('pointer', { parameters: { pointerType: 'mouse' } })
    .move({ x: Math.round(left + x), y: Math.round(top + y), origin: 'viewport' })
    .perform();
  await browser.execute(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return snapshot(browser);
}

async function press(browser: WebdriverIO.Browser, key: string): Promise<ChartSnapshot> {
  await browser.keys(key);
  return snapshot(browser);
}

/** The points a path passes through: its move-to points and every segment's end point. */
function pathPoints(d: string): { x: number; y: number; start: boolean }[] {
  const points: { x: number; y: number; start: boolean }[] = [];
  for (const [, command, args] of d.matchAll(/([MLCZ])([^MLCZ]*)/g)) {
    const n = args.split(/[ ,]+/).filter(Boolean).map(Number);
    if (command === 'Z') continue;
    points.push({ x: n[n.length - 2], y: n[n.length - 1], start: command === 'M' });
  }
  return points;
}

describe('power and torque chart', () => {
  it('spreads rows evenly over the plot whatever their rpm', async () => {
    const browser = await start('chart-spacing.csv');
    const chart = await snapshot(browser);
    const { width: W, height: H } = chart;
    expect(Number.isInteger(W) && Number.isInteger(H)).toBe(true);
    const xs = pathPoints(chart.paths.oriPower).map((p) => p.x);
    expect(xs).toEqual([80, 80 + (W - 170) / 2, W - 90]);
    expect(pathPoints(chart.paths.oriTorque).map((p) => p.x)).toEqual(xs);
    expect(chart.xLabels.map((l) => l.text)).toEqual(['1000 RPM', '1100 RPM', '1500 RPM']);
    expect(chart.xTickMarks).toEqual(xs);
    // Values sit on their axes: 95 PS on 0..100 (step 25), 170 Nm on 0..180 (step 45).
    expect(chart.yLabels.left).toEqual(['0', '25', '50', '75', '100']);
    expect(chart.yLabels.right).toEqual(['0', '45', '90', '135', '180']);
    const last = pathPoints(chart.paths.oriPower)[2];
    expect(last.y).toBeCloseTo(H - 50 - (95 / 100) * (H - 70), 6);
    // The curve between the rows is a monotone cubic, not straight lines.
    expect(chart.paths.oriPower).toContain('C');

    const look = await browser.execute((selector: string) => {
      const root = document.querySelector(selector) as HTMLElement;
      const origin = root.getBoundingClientRect();
      const box = (el: Element) => {
        const r = el.getBoundingClientRect();
        return { left: r.left - origin.left, right: r.right - origin.left, top: r.top - origin.top, bottom: r.bottom - origin.top };
      };
      const attrs = (el: Element, names: string[]) => names.map((n) => el.getAttribute(n));
      return {
        grid: Array.from(root.querySelectorAll('.recharts-cartesian-grid-horizontal line')).map((l) =>
          attrs(l, ['y1', 'x1', 'x2', 'stroke', 'stroke-dasharray']),
        ),
        axisLines: Array.from(root.querySelectorAll('.recharts-cartesian-axis-line')).map((l) => l.getAttribute('stroke')),
        yTicks: Array.from(root.querySelectorAll('.recharts-yAxis .recharts-cartesian-axis-tick-line')).map((l) =>
          attrs(l, ['x1', 'x2', 'stroke']),
        ),
        power: box(root.querySelector('.chart-axis-title--power')!),
        torque: box(root.querySelector('.chart-axis-title--torque')!),
        firstLabel: box(root.querySelector('.chart-x-label')!),
        colours: [root.querySelector('.chart-x-label')!, root.querySelector('.chart-axis-title--power')!].map(
          (t) => getComputedStyle(t).fill,
        ),
      };
    }, CHART);
    expect(look.grid).toEqual([
      ['20', '80', String(W - 90), '#222222', '3 3'],
      [String(H - 50), '80', String(W - 90), '#222222', '3 3'],
    ]);
    expect(look.axisLines).toEqual(['#555555', '#555555', '#555555']);
    expect(look.yTicks.slice(0, 1)).toEqual([['74', '80', '#555555']]);
    const middle = 20 + (H - 70) / 2;
    // "PS" reads upwards from the middle on x = 25; "Nm" reads downwards and ends at the middle on x = W − 35.
    expect((look.power.left + look.power.right) / 2).toBeCloseTo(25, 0);
    expect(look.power.bottom).toBeCloseTo(middle, 0);
    expect((look.torque.left + look.torque.right) / 2).toBeCloseTo(W - 35, 0);
    expect(look.torque.bottom).toBeCloseTo(middle, 0);
    expect(look.power.bottom - look.power.top).toBeGreaterThan(look.power.right - look.power.left);
    expect(look.firstLabel.top).toBeCloseTo(H - 50 + 16, 0);
    expect(look.colours).toEqual(['rgb(136, 136, 136)', 'rgb(102, 102, 102)']);
  });

  it('lists every series of a row in the tooltip, sorted by name, at the row nearest the pointer', async () => {
    const browser = await start('chart-base.csv', ['chart-tuning-1.csv', 'chart-tuning-2.csv']);
    const { width: W, height: H } = await snapshot(browser);
    const step = (W - 170) / 10;
    const mid = 80 + step / 2; // midpoint between rows 0 and 1
    let chart = await pointAt(browser, Math.floor(mid), H / 2);
    expect(chart.tooltip?.[0]).toBe('1000');
    expect(chart.hoverX).toBe(80);
    chart = await pointAt(browser, Math.ceil(mid + 0.01), H / 2);
    expect(chart.tooltip?.[0]).toBe('1500');
    expect(chart.hoverX).toBeCloseTo(80 + step, 6);
    expect(chart.tooltip?.slice(1)).toEqual([
      'Ori Nm : 281.1',
      'Ori PS : 60',
      'Tuning Run 1 Nm : 323.2',
      'Tuning Run 1 PS : 69',
      'Tuning Run 2 Nm : 351.3',
      'Tuning Run 2 PS : 75',
    ]);
    expect(chart.dots).toEqual(['oriPower', 'oriTorque', 'tunedPower_0', 'tunedTorque_0', 'tunedPower_1', 'tunedTorque_1']);
    // The box glides to its place by the placement rule: right of and below the point, or flipped.
    const box = await browser.execute(() => {
      const el = document.querySelector('[data-testid="chart-tooltip"]') as HTMLElement;
      const style = getComputedStyle(el);
      return {
        w: el.offsetWidth,
        h: el.offsetHeight,
        transform: el.style.transform,
        transition: [style.transitionProperty, style.transitionDuration, style.transitionTimingFunction].join(' '),
      };
    });
    const py = H / 2;
    const top = py + 10 + box.h > H - 50 ? Math.max(py - 10 - box.h, 20) : py + 10;
    expect(box.transform).toBe(`translate(${80 + step + 10}px, ${top}px)`);
    expect(box.transition).toBe('transform 0.4s ease');
    // Leaving the plot area hides line, dots and tooltip.
    chart = await pointAt(browser, 40, H / 2);
    expect(chart.tooltip).toBeNull();
    expect(chart.hoverX).toBeNull();
    expect(chart.dots).toEqual([]);
  });

  it('shows a tooltip taller than the chart whole, past the chart and card edges', async () => {
    const tuning = Array.from({ length: 8 }, (_, i) => `chart-tuning-${(i % 2) + 1}.csv`);
    const browser = await start('chart-base.csv', tuning);
    const { width: W } = await snapshot(browser);
    const chart = await pointAt(browser, 80 + (W - 170) / 10, 150);
    expect(chart.tooltip).toHaveLength(1 + 2 * 9);
    await browser.pause(500); // the glide to its place
    const view = await browser.execute(() => {
      const tooltip = document.querySelector('[data-testid="chart-tooltip"]')!;
      const box = tooltip.getBoundingClientRect();
      // Every ancestor that clips its content must hold the whole box.
      const clippedBy: string[] = [];
      for (let e = tooltip.parentElement; e; e = e.parentElement) {
        if (getComputedStyle(e).overflow === 'visible') continue;
        const r = e.getBoundingClientRect();
        if (box.left < r.left || box.top < r.top || box.right > r.right || box.bottom > r.bottom) {
          clippedBy.push(e.className || e.tagName);
        }
      }
      const chart = document.querySelector('[data-testid="power-torque-chart"]')!.getBoundingClientRect();
      return { pastChart: box.bottom > chart.bottom, inWindow: box.bottom <= window.innerHeight, clippedBy };
    });
    expect(view).toEqual({ pastChart: true, inWindow: true, clippedBy: [] });
  });

  it('breaks the base curve at a row that holds only tuned values', async () => {
    const browser = await start('chart-gap-base.csv', ['chart-gap-tuning.csv']);
    const chart = await snapshot(browser);
    const { width: W, height: H } = chart;
    // Rows 1000..1800; the base run has no point near 1400 (row 4 of 9).
    const starts = pathPoints(chart.paths.oriPower).filter((p) => p.start).length;
    expect(starts).toBe(2);
    expect(pathPoints(chart.paths.tunedPower_0).filter((p) => p.start).length).toBe(1);
    const row4 = 80 + (4 * (W - 170)) / 8;
    const hovered = await pointAt(browser, Math.round(row4), H / 2);
    expect(hovered.tooltip).toEqual(['1400', 'Tuning Run 1 Nm : 322.5', 'Tuning Run 1 PS : 59.7']);
    expect(hovered.dots).toEqual(['tunedPower_0', 'tunedTorque_0']);
  });

  it('leaves infinite values out of curves and axes and shows them in the tooltip', async () => {
    const browser = await start('chart-infinite.csv');
    // Each bucket takes the first point inside its window, so the rows hold
    // power 80, 80, ∞, 95, 97 and torque 150, 150, 160, 170, -∞.
    const chart = await snapshot(browser);
    const { width: W, height: H } = chart;
    expect(chart.yLabels.left).toEqual(['0', '25', '50', '75', '100']);
    expect(chart.yLabels.right).toEqual(['0', '45', '90', '135', '180']);
    expect(pathPoints(chart.paths.oriPower).filter((p) => p.start).length).toBe(2);
    expect(pathPoints(chart.paths.oriTorque).map((p) => p.start)).toEqual([true, false, false, false]);
    for (const d of Object.values(chart.paths)) expect(d).not.toMatch(/NaN|Infinity/);
    const x = (k: number) => Math.round(80 + (k * (W - 170)) / 4);
    expect((await pointAt(browser, x(2), H / 2)).tooltip).toEqual(['1200', 'Ori Nm : 160', 'Ori PS : ∞']);
    expect((await snapshot(browser)).dots).toEqual(['oriTorque']);
    expect((await pointAt(browser, x(4), H / 2)).tooltip).toEqual(['1400', 'Ori Nm : -∞', 'Ori PS : 97']);
  });

  it('reveals the curves from the left over 1500 ms', async () => {
    program = await startProgram();
    const { browser } = program;
    await chooseFile(browser, '[data-testid="base-upload-input"]', fixture('chart-spacing.csv'));
    await browser.$(CHART).waitForExist({ timeout: 10_000 });
    const dash = () =>
      browser.execute(
        () => (document.querySelector('.chart-series--oriPower path.chart-series__curve') as SVGPathElement).style.strokeDasharray,
      );
    const early = await dash();
    expect(early).toMatch(/^[\d.]+px,? [\d.]+px$/);
    await browser.pause(ANIMATION_SETTLE_MS);
    expect(await dash()).toBe('');
  });

  it('draws the final form at once and jumps the tooltip when the system asks for reduced motion', async () => {
    // GTK's "no animations" setting is what WebKitGTK reports as prefers-reduced-motion.
    const config = mkdtempSync(join(tmpdir(), 'torkvane-chart-gtk-'));
    try {
      mkdirSync(join(config, 'gtk-3.0'));
      writeFileSync(join(config, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
      program = await startProgram({ env: { XDG_CONFIG_HOME: config } });
      const { browser } = program;
      expect(await browser.execute(() => matchMedia('(prefers-reduced-motion: reduce)').matches)).toBe(true);
      await chooseFile(browser, '[data-testid="base-upload-input"]', fixture('chart-spacing.csv'));
      await browser.$(CHART).waitForExist({ timeout: 10_000 });
      const dash = await browser.execute(
        () => (document.querySelector('.chart-series--oriPower path.chart-series__curve') as SVGPathElement).style.strokeDasharray,
      );
      expect(dash).toBe('');
      const { width: W, height: H } = await snapshot(browser);
      await pointAt(browser, 80, H / 2);
      await pointAt(browser, W - 90, H / 2);
      const transition = await browser.execute(
        () => (document.querySelector('[data-testid="chart-tooltip"]') as HTMLElement).style.transition,
      );
      expect(transition).toBe('none');
    } finally {
      rmSync(config, { recursive: true, force: true });
    }
  });

  it('stands a single row in the middle with no curve, and shows its dots on hover', async () => {
    const browser = await start('chart-single.csv');
    const chart = await snapshot(browser);
    const { width: W, height: H } = chart;
    for (const d of [chart.paths.oriPower, chart.paths.oriTorque]) expect(d).not.toMatch(/[LC]/);
    expect(chart.xLabels.map((l) => [l.text, l.x])).toEqual([['3000 RPM', 80 + (W - 170) / 2]]);
    const hovered = await pointAt(browser, 100, H / 2);
    expect(hovered.hoverX).toBe(80 + (W - 170) / 2);
    expect(hovered.dots).toEqual(['oriPower', 'oriTorque']);
    expect(hovered.tooltip).toEqual(['3000', 'Ori Nm : 200', 'Ori PS : 100']);
  });

  it('steps through rows with the keyboard', async () => {
    const browser = await start('chart-spacing.csv');
    // The chart follows the export button in the tab order.
    await browser.execute(() => (document.querySelector('[data-testid="export-button"]') as HTMLElement).focus());
    let chart = await press(browser, 'Tab');
    expect(chart.focused).toBe(true);
    expect(chart.tooltip?.[0]).toBe('1000');
    expect(chart.hoverX).toBe(80);
    chart = await press(browser, 'ArrowLeft');
    expect(chart.tooltip?.[0]).toBe('1000');
    chart = await press(browser, 'ArrowRight');
    expect(chart.tooltip?.[0]).toBe('1100');
    chart = await press(browser, 'ArrowRight');
    chart = await press(browser, 'ArrowRight');
    expect(chart.tooltip?.[0]).toBe('1500');
    chart = await press(browser, 'Enter');
    expect(chart.tooltip).toBeNull();
    chart = await press(browser, 'Enter');
    expect(chart.tooltip?.[0]).toBe('1500');
    chart = await press(browser, 'Escape');
    expect(chart.tooltip).toBeNull();
    chart = await press(browser, 'ArrowRight'); // at the end: nothing changes, still hidden
    expect(chart.tooltip).toBeNull();
    chart = await press(browser, 'ArrowLeft');
    expect(chart.tooltip?.[0]).toBe('1100');
    expect(chart.dots).toEqual(['oriPower', 'oriTorque']);
    await browser.execute(() => (document.activeElement as HTMLElement).blur());
    chart = await snapshot(browser);
    expect(chart.tooltip).toBeNull();
  });

  it('thins the rpm labels as the window narrows and keeps the right-most', async () => {
    const browser = await start('chart-wide.csv');
    const seen: number[] = [];
    for (const windowWidth of [1200, 900, 700]) {
      await browser.setWindowSize(windowWidth, 800);
      await browser.waitUntil(async () => (await snapshot(browser)).width < windowWidth - 320 - 60, {
        timeout: 5000,
      });
      const chart = await snapshot(browser);
      const labels = chart.xLabels;
      seen.push(labels.length);
      expect(labels.at(-1)?.text).toBe('12000 RPM');
      expect(labels.at(-1)!.right).toBeLessThanOrEqual(chart.width + 0.5);
      expect(labels[0].left).toBeGreaterThanOrEqual(-0.5);
      for (let i = 1; i < labels.length; i++) expect(labels[i].left - labels[i - 1].right).toBeGreaterThanOrEqual(4.5);
      expect(chart.xTickMarks.length).toBe(labels.length);
    }
    expect(seen[1]).toBeLessThan(seen[0]);
    expect(seen[2]).toBeLessThan(seen[1]);
  });
});
