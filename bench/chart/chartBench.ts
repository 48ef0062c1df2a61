// How the chart's cost grows with the number of runs, in the real program and, beside it, in
// Debian's Chromium on the same web document. One workspace grows through 1, 10, 20, 50 and 100
// tuning runs (each 121 rows over 0–12,000 rpm); at every size a grid change (Clear of the last
// run, which is then loaded again) is timed in rounds, and the pointer sweeps the plot. The programs
// run first, then Chromium, each alone on the display. Beside the figures it prints each engine's
// floor: the whole page repainted once, and a bare page with as many curves moving.
//
// Options (after `node bench/chart/run.mjs`):
//   --baseline <binary>        an automation build of the code before a change, run alternately
//   --dist <folder>            the web document that Chromium serves (default ui/dist)
//   --baseline-dist <folder>   the baseline's web document, for a Chromium column of its own
//   --no-chromium              leave the Chromium columns out
//   --rounds <n>               grid changes per workspace size (default 5)
//   --sizes <a,b,…>            tuning runs per workspace (default 1,10,20,50,100)
//   --shots <folder>           save the chart card at rest at 1, 10 and 100 runs, and the report
//                              of the 10-run workspace rendered by pdftoppm, per program
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { pathToFileURL } from 'node:url';
import { CHROMIUM, serveDist, showDocument, startChromedriver } from '../../ui/e2e/chromium';
import { chooseFile, loadBaseRun, startProgram, waitForDownload } from '../../ui/e2e/harness';
import { processTree, processesOf } from '../../ui/e2e/processes';
import { verdict } from '../verdict';

// webdriverio lives in ui/node_modules, out of reach of a plain import from here. It is loaded by
// Node itself: its own later imports must not go through the module runner that loaded this file.
const nativeImport = new Function('url', 'return import(url)') as (url: string) => Promise<unknown>;
const { remote } = (await nativeImport(
  pathToFileURL(join(resolve(new URL('../..', import.meta.url).pathname), 'ui/node_modules/webdriverio/build/node.js')).href,
)) as { remote(options: object): Promise<WebdriverIO.Browser> };

const FRAME_MS = 1000 / 60;
const TWO_FRAMES_MS = 2 * FRAME_MS;
const ANIMATION_MS = 1500;
const ANIMATION_SETTLE_MS = 1700;
const SHOT_SIZES = [1, 10, 100];
const REPORT_SIZE = 10;
const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  '--no-default-browser-check',
  '--force-device-scale-factor=1',
  '--window-size=1200,900',
];
const root = resolve(new URL('../..', import.meta.url).pathname);

interface Options {
  baseline?: string;
  dist: string;
  baselineDist?: string;
  chromium: boolean;
  rounds: number;
  sizes: number[];
  shots?: string;
}

function options(argv: string[]): Options {
  const o: Options = { dist: join(root, 'ui/dist'), chromium: true, rounds: 5, sizes: [1, 10, 20, 50, 100] };
  for (let i = 0; i < argv.length; i++) {
    const value = () => argv[++i];
    switch (argv[i]) {
      case '--baseline': o.baseline = resolve(value()); break;
      case '--dist': o.dist = resolve(value()); break;
      case '--baseline-dist': o.baselineDist = resolve(value()); break;
      case '--no-chromium': o.chromium = false; break;
      case '--rounds': o.rounds = Number(value()); break;
      case '--sizes': o.sizes = value().split(',').map(Number); break;
      case '--shots': o.shots = resolve(value()); break;
      default: throw new Error(`unknown option ${argv[i]}`);
    }
  }
  return o;
}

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

/** One page under test: the program (or Chromium) with its workspace as loaded so far. */
interface Engine {
  label: string;
  browser: WebdriverIO.Browser;
  /** PSS of the whole process tree in KiB. */
  memory(): number | undefined;
  /** Saves the chart card as a PNG. */
  shot(path: string): Promise<void>;
  /** Raises its window above the others, with the X pointer off the page: the window the user works in. */
  front(): void;
  downloadDir?: string;
  loaded: number;
  close(): Promise<void>;
}

function pssKiB(pids: number[]): number | undefined {
  let total = 0;
  for (const pid of pids) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (m) total += Number(m[1]);
    } catch {
      // gone
    }
  }
  return total > 0 ? total : undefined;
}

/** Raises the first visible window of one of `pids` (whose title matches `name`, if given); its id. */
function raiseWindow(pids: number[], name?: string): string {
  for (const pid of pids) {
    let found = '';
    try {
      found = execFileSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), ...(name ? ['--name', name] : [])], {
        encoding: 'utf8',
      }).trim().split('\n')[0];
    } catch {
      // no window of this process
    }
    if (found) {
      // xdotool may warn while the window manager has no active window yet; the raise still holds.
      execFileSync('xdotool', ['windowactivate', '--sync', found], { stdio: 'ignore' });
      // The X pointer may rest over the chart and show its tooltip: it goes to the window's
      // top-left corner, over the sidebar's header.
      execFileSync('xdotool', ['mousemove', '--window', found, '1', '1']);
      return found;
    }
  }
  throw new Error(`no visible window of processes ${pids.join(', ')}`);
}

async function webkitEngine(label: string, binary: string): Promise<Engine> {
  const mark = `torkvane-chart-bench-${process.pid}-${label.replace(/\W+/g, '-')}`;
  const program = await startProgram({ binary, env: { TORKVANE_BENCH_PAGE: mark } });
  const pids = () => processesOf(binary, `TORKVANE_BENCH_PAGE=${mark}`);
  return {
    label,
    browser: program.browser,
    downloadDir: program.downloadDir,
    loaded: 0,
    memory: () => pssKiB(pids().flatMap(processTree)),
    // WebKitWebDriver's screenshots at times never answer here; the X server's picture of the
    // program's window (brought to the front) is the one the user sees.
    front: () => void raiseWindow(pids().slice(0, 1), '^Torkvane$'),
    shot: async (path) => {
      const window = raiseWindow(pids().slice(0, 1), '^Torkvane$');
      // The card drawn whole: after a draw-in WebKit leaves a few edge pixels of its last partial
      // repaints, which differ from one run to the next whatever the code.
      await program.browser.execute(() => {
        document.querySelector<HTMLElement>('[data-testid="chart-card"]')!.style.visibility = 'hidden';
      });
      await sleep(300);
      await program.browser.execute(() => {
        document.querySelector<HTMLElement>('[data-testid="chart-card"]')!.style.visibility = '';
      });
      await sleep(500);
      const r = await program.browser.execute(() => {
        const box = document.querySelector('[data-testid="chart-card"]')!.getBoundingClientRect();
        return [box.left, box.top, box.width, box.height].map(Math.round);
      });
      execFileSync('import', ['-window', window, '-crop', `${r[2]}x${r[3]}+${r[0]}+${r[1]}`, '+repage', path]);
    },
    close: () => program.close(),
  };
}

async function chromiumEngine(label: string, dist: string): Promise<Engine> {
  const { url, server } = await serveDist(dist);
  const profile = mkdtempSync(join(tmpdir(), 'torkvane-chart-bench-chromium-'));
  const mark = `torkvane-chart-bench-${process.pid}-${label.replace(/\W+/g, '-')}`;
  const pids = () => processesOf('/usr/lib/chromium/chromium', `TORKVANE_BENCH_PAGE=${mark}`);
  const driver = await startChromedriver({ ...process.env, TORKVANE_BENCH_PAGE: mark });
  const { port } = driver;
  const browser = await remote({
    hostname: '127.0.0.1',
    port,
    logLevel: 'warn',
    capabilities: {
      browserName: 'chrome',
      'wdio:enforceWebDriverClassic': true,
      'goog:chromeOptions': { binary: CHROMIUM, args: [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`] },
    },
  });
  await showDocument(browser, url);
  return {
    label,
    browser,
    loaded: 0,
    memory: () => pssKiB(pids().flatMap(processTree)),
    front: () => void raiseWindow(pids()),
    shot: async (path) => {
      const card = await browser.$('[data-testid="chart-card"]');
      writeFileSync(path, Buffer.from(await browser.takeElementScreenshot(await card.elementId), 'base64'));
    },
    close: async () => {
      try {
        await Promise.race([browser.deleteSession(), sleep(10_000)]);
      } finally {
        driver.stop();
        server.close();
        rmSync(profile, { recursive: true, force: true });
      }
    },
  };
}

/** Adds tuning runs until `count` are loaded, then lets the last draw-in end. */
async function growTo(engine: Engine, count: number, files: string[]): Promise<void> {
  const { browser } = engine;
  while (engine.loaded < count) {
    await browser.$('[data-testid="add-tuning-run"]').click();
    await chooseFile(browser, '[data-testid="tuning-upload-input"]', files[engine.loaded]);
    const want = engine.loaded + 1;
    await browser.waitUntil(async () => (await browser.$$('[data-testid="tuning-count"]').length) === want, {
      timeout: 20_000,
      timeoutMsg: `${engine.label}: tuning run ${want} did not load`,
    });
    engine.loaded = want;
  }
  await browser.pause(ANIMATION_SETTLE_MS);
}

interface Change {
  sync: number;
  firstFrame: number;
  /** Frame intervals from the first frame to the end of the draw-in. */
  intervals: number[];
}

/** Clears the last loaded run and follows the frames until its draw-in has ended. */
async function gridChange(engine: Engine, lastFile: string): Promise<Change> {
  const { browser } = engine;
  const change = (await browser.execute(async (animationMs: number) => {
    const rows = document.querySelectorAll('[data-testid="tuning-count-row"]');
    const clear = rows[rows.length - 1].querySelector('button') as HTMLButtonElement;
    const t0 = performance.now();
    clear.click();
    // React renders a click's update in a microtask: WebKit runs it inside click(), Chromium only
    // once this script yields. Let a few levels of microtasks run in both.
    for (let i = 0; i < 10; i++) await Promise.resolve();
    const t1 = performance.now();
    const frames: number[] = [];
    await new Promise((ok) => requestAnimationFrame((ts) => ok(frames.push(ts))));
    // A task queued from the frame callback runs once that frame's rendering is done.
    await new Promise((ok) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = ok;
      channel.port2.postMessage(0);
    });
    const firstFrame = performance.now() - t0;
    await new Promise<void>((ok) => {
      const next = (ts: number) => {
        frames.push(ts);
        if (ts - t0 < animationMs + 50) requestAnimationFrame(next);
        else ok();
      };
      requestAnimationFrame(next);
    });
    const intervals = frames.slice(1).map((ts, i) => ts - frames[i]);
    return { sync: t1 - t0, firstFrame, intervals };
  }, ANIMATION_MS)) as Change;
  await chooseFile(browser, '[data-testid="tuning-upload-input"]', lastFile);
  await browser.waitUntil(async () => (await browser.$$('[data-testid="tuning-count"]').length) === engine.loaded, {
    timeout: 20_000,
  });
  await browser.pause(ANIMATION_SETTLE_MS);
  return change;
}

/** One pointer move per frame across the plot and back; the time the chart's update took in each frame. */
async function hoverSweep(engine: Engine): Promise<number[]> {
  return (await engine.browser.execute(async () => {
    const chart = document.querySelector('[data-testid="power-torque-chart"]') as HTMLElement;
    const rect = chart.getBoundingClientRect();
    const y = rect.top + rect.height / 2;
    const from = rect.left + 80;
    const to = rect.left + rect.width - 90;
    const xs: number[] = [];
    for (let x = from; x <= to; x += 12) xs.push(x);
    for (let x = to; x >= from; x -= 12) xs.push(x);
    const busy: number[] = [];
    await new Promise<void>((ok) => {
      let k = 0;
      let start = 0;
      const frame = () => {
        // The chart's own frame callback, queued by the previous move, ran between the mark and here.
        if (k > 0) busy.push(performance.now() - start);
        if (k >= xs.length) return ok();
        requestAnimationFrame(() => (start = performance.now()));
        chart.dispatchEvent(new PointerEvent('pointermove', { clientX: xs[k], clientY: y, bubbles: true }));
        k++;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
    chart.dispatchEvent(new PointerEvent('pointerleave', { bubbles: false }));
    await new Promise((ok) => requestAnimationFrame(ok));
    return busy;
  })) as number[];
}

/**
 * The engine's floor for a change that reaches both the sidebar and the chart: the page at rest
 * repainted whole, from a style change on the body, timed from the frame callback to the end of
 * that frame's rendering. Median of 9.
 */
async function wholeRepaint(engine: Engine): Promise<number> {
  const times = (await engine.browser.execute(async () => {
    const out: number[] = [];
    for (let i = 0; i < 9; i++) {
      await new Promise((ok) => setTimeout(ok, 60));
      document.body.style.backgroundColor = i % 2 ? '' : '#0a0a0b';
      let tFrame = 0;
      await new Promise((ok) => requestAnimationFrame(() => ok((tFrame = performance.now()))));
      await new Promise((ok) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = ok;
        channel.port2.postMessage(0);
      });
      out.push(performance.now() - tFrame);
    }
    document.body.style.backgroundColor = '';
    return out;
  })) as number[];
  return median(times);
}

/**
 * The engine's floor for the draw-in: the document replaced by a bare page with one SVG of `count`
 * curves of 121 points (2 px, every other one dashed), all scaled vertically in every frame as in
 * a grid change; the median frame interval over 1.5 s. Leaves the page bare.
 */
async function bareCurvesFrame(engine: Engine, count: number): Promise<number> {
  return (await engine.browser.execute(async (count: number, ms: number) => {
    document.body.innerHTML = '';
    document.body.style.cssText = 'margin:0;background:#0f0f0f';
    const ns = 'http://www.w3.org/2000/svg';
    const svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('width', '780');
    svg.setAttribute('height', '620');
    document.body.append(svg);
    const paths: SVGPathElement[] = [];
    for (let k = 0; k < count; k++) {
      const path = document.createElementNS(ns, 'path');
      let d = '';
      for (let x = 0; x <= 120; x++) d += `${x ? 'L' : 'M'}${20 + x * 6},${560 - (100 + k * 2) * Math.sin((x / 120) * Math.PI)}`;
      path.setAttribute('d', d);
      path.setAttribute('fill', 'none');
      path.setAttribute('stroke', k % 2 ? '#f59e0b' : '#e5e7eb');
      path.setAttribute('stroke-width', '2');
      path.setAttribute('vector-effect', 'non-scaling-stroke');
      if (k % 2) path.setAttribute('stroke-dasharray', '5 5');
      svg.append(path);
      paths.push(path);
    }
    await new Promise((ok) => setTimeout(ok, 300));
    const frames: number[] = [];
    const t0 = performance.now();
    await new Promise<void>((ok) => {
      const step = (now: number) => {
        frames.push(now);
        const a = 1 + 0.2 * Math.sin((now - t0) / 200);
        for (const path of paths) path.setAttribute('transform', `matrix(1 0 0 ${a} 0 ${560 * (1 - a)})`);
        if (now - t0 < ms) requestAnimationFrame(step);
        else ok();
      };
      requestAnimationFrame(step);
    });
    const intervals = frames.slice(1).map((t, i) => t - frames[i]).sort((x, y) => x - y);
    return intervals[intervals.length >> 1];
  }, count, ANIMATION_MS)) as number;
}

async function saveShot(engine: Engine, folder: string, size: number): Promise<void> {
  await engine.shot(join(folder, `${slug(engine.label)}-chart-${size}.png`));
}

async function saveReport(engine: Engine, folder: string): Promise<void> {
  if (!engine.downloadDir) return;
  const { browser } = engine;
  await browser.$('[data-testid="export-button"]').click();
  const pdf = await waitForDownload(engine.downloadDir, 'Mein_Fahrzeug_Dyno.pdf', 60_000);
  const out = join(folder, `${slug(engine.label)}-report-${REPORT_SIZE}`);
  execFileSync('pdftoppm', ['-png', '-r', '72', '-singlefile', pdf, out]);
  rmSync(pdf);
  await browser.pause(500);
}

const slug = (label: string) => label.toLowerCase().replace(/\W+/g, '-').replace(/-$/, '');

function median(values: number[]): number {
  if (values.length === 0) return NaN;
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}

function quantile(values: number[], q: number): number {
  if (values.length === 0) return NaN;
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
}

interface Figures {
  sync: number;
  firstFrame: number;
  /** Median over the changes of each change's frames over two frames' time, after its first frame. */
  longFrames: number;
  longFramesMax: number;
  drawInMedian: number;
  hover: number;
  hoverP95: number;
  memoryKiB?: number;
  /** The whole page at rest repainted once (ms). */
  wholeRepaint: number;
  /** Median frame of a bare page with as many curves moving (ms); filled in at the end. */
  bareFrame?: number;
}

function figures(changes: Change[], hover: number[], memoryKiB: number | undefined, repaint: number): Figures {
  return {
    wholeRepaint: repaint,
    sync: median(changes.map((c) => c.sync)),
    firstFrame: median(changes.map((c) => c.firstFrame)),
    longFrames: median(changes.map((c) => c.intervals.filter((t) => t > TWO_FRAMES_MS).length)),
    longFramesMax: Math.max(...changes.map((c) => c.intervals.filter((t) => t > TWO_FRAMES_MS).length)),
    drawInMedian: median(changes.flatMap((c) => c.intervals)),
    hover: median(hover),
    hoverP95: quantile(hover, 0.95),
    memoryKiB,
  };
}

const fmt = (n: number | undefined, digits = 1) => (n === undefined || !Number.isFinite(n) ? '–' : n.toFixed(digits));

function printTable(title: string, sizes: number[], engines: Engine[], results: Map<string, Map<number, Figures>>, cell: (f: Figures) => string): void {
  console.log(`\n${title}`);
  const width = Math.max(12, ...engines.map((e) => e.label.length + 2));
  console.log(`${'runs'.padStart(5)} ${'series'.padStart(7)} ${engines.map((e) => e.label.padStart(width)).join('')}`);
  for (const size of sizes) {
    const cells = engines.map((e) => {
      const f = results.get(e.label)?.get(size);
      return (f ? cell(f) : '–').padStart(width);
    });
    console.log(`${String(size).padStart(5)} ${String(2 * size + 2).padStart(7)} ${cells.join('')}`);
  }
}

/** Grows each engine's workspace through the sizes and times it; prints a row per size and engine. */
async function measure(engines: Engine[], sizes: number[], files: string[], base: string, o: Options, results: Map<string, Map<number, Figures>>): Promise<void> {
  for (const engine of engines) {
    results.set(engine.label, new Map());
    // A sweep over 100 runs in the code before a change takes longer than WebDriver's 30 s default.
    await engine.browser.setTimeout({ script: 300_000 });
    await loadBaseRun(engine.browser, base);
  }
  for (const size of sizes) {
    for (const engine of engines) await growTo(engine, size, files);
    const memory = new Map(engines.map((e) => [e.label, e.memory()]));
    if (o.shots && SHOT_SIZES.includes(size)) for (const e of engines) await saveShot(e, o.shots, size);
    if (o.shots && size === REPORT_SIZE) for (const e of engines) await saveReport(e, o.shots);
    const changes = new Map<string, Change[]>(engines.map((e) => [e.label, []]));
    // Round by round in turn, so that the machine's load falls on every engine alike.
    for (let round = 0; round < o.rounds; round++) {
      for (const engine of engines) {
        engine.front();
        changes.get(engine.label)!.push(await gridChange(engine, files[size - 1]));
      }
    }
    const hover = new Map<string, number[]>(engines.map((e) => [e.label, []]));
    for (let round = 0; round < 2; round++) {
      for (const engine of engines) {
        engine.front();
        hover.get(engine.label)!.push(...(await hoverSweep(engine)));
      }
    }
    const repaint = new Map<string, number>();
    for (const engine of engines) {
      engine.front();
      repaint.set(engine.label, await wholeRepaint(engine));
    }
    for (const engine of engines) {
      const f = figures(changes.get(engine.label)!, hover.get(engine.label)!, memory.get(engine.label), repaint.get(engine.label)!);
      results.get(engine.label)!.set(size, f);
      console.log(
        `${String(size).padStart(4)} runs  ${engine.label.padEnd(16)} sync ${fmt(f.sync)}  first frame ${fmt(f.firstFrame)}  ` +
          `long frames ${fmt(f.longFrames, 0)}/${fmt(f.longFramesMax, 0)}  frame ${fmt(f.drawInMedian)}  hover ${fmt(f.hover)}  ` +
          `PSS ${fmt(f.memoryKiB === undefined ? undefined : f.memoryKiB / 1024)} MiB  whole repaint ${fmt(f.wholeRepaint)}`,
      );
    }
  }
  // Last, as it leaves each page bare: the floor of the draw-in in each engine.
  for (const engine of engines) {
    engine.front();
    for (const size of sizes) results.get(engine.label)!.get(size)!.bareFrame = await bareCurvesFrame(engine, 2 * size + 2);
  }
}

export async function main(argv = process.argv.slice(2)): Promise<void> {
  const o = options(argv);
  const sizes = [...o.sizes].sort((a, b) => a - b);
  const dir = mkdtempSync(join(tmpdir(), 'torkvane-chart-bench-'));
  const files = Array.from({ length: sizes.at(-1)! }, (_, i) => runFile(dir, `tuning-${i}.csv`, 1.05 + i * 0.03));
  const base = runFile(dir, 'base.csv', 1);
  if (o.shots) mkdirSync(o.shots, { recursive: true });

  const binary = process.env.TORKVANE_BINARY;
  if (!binary) throw new Error('TORKVANE_BINARY must name an automation build');
  const engines: Engine[] = [];
  let live: Engine[] = [];
  const results = new Map<string, Map<number, Figures>>();
  try {
    // Two phases, each alone on the display: the programs, then Chromium. With Chromium's window
    // idle beside it, the program's first frames measured 53 to 56 ms at 1 and 10 runs, against 31
    // to 58 without it: that would blur the very shares this bench is there to show.
    const phases: (() => Promise<Engine[]>)[] = [
      async () => [await webkitEngine('Torkvane', binary), ...(o.baseline ? [await webkitEngine('Torkvane before', o.baseline)] : [])],
    ];
    if (o.chromium && existsSync(CHROMIUM)) {
      phases.push(async () => [
        await chromiumEngine('Chromium', o.dist),
        ...(o.baselineDist ? [await chromiumEngine('Chromium before', o.baselineDist)] : []),
      ]);
    } else if (o.chromium) {
      console.log(`Chromium: ${CHROMIUM} is not installed; its figures are NOT MEASURED`);
    }
    for (const open of phases) {
      live = await open();
      engines.push(...live);
      await measure(live, sizes, files, base, o, results);
      for (const engine of live.splice(0)) await engine.close().catch(() => undefined);
    }

    console.log(`\nChart: grid change = Clear of the last tuning run; median of ${o.rounds} changes per size.`);
    console.log(`Frame budget ${FRAME_MS.toFixed(1)} ms; a long frame is an interval over two frames (${TWO_FRAMES_MS.toFixed(1)} ms).`);
    printTable('state update + render, synchronous (ms)', sizes, engines, results, (f) => fmt(f.sync));
    printTable('change → first frame drawn (ms)', sizes, engines, results, (f) => fmt(f.firstFrame));
    printTable('draw-in: frames over 33 ms after the first, per change (median / most)', sizes, engines, results, (f) => `${fmt(f.longFrames, 0)} / ${fmt(f.longFramesMax, 0)}`);
    printTable('draw-in: median frame interval (ms)', sizes, engines, results, (f) => fmt(f.drawInMedian));
    printTable('hover update, median / p95 (ms)', sizes, engines, results, (f) => `${fmt(f.hover)} / ${fmt(f.hoverP95)}`);
    console.log('\nThe engine\'s floor, for reference: what any change that reaches both the sidebar and the chart, or moves');
    console.log('every curve, costs in that engine however the page is built.');
    printTable('whole page at rest repainted once, from the frame callback to the end of its rendering (ms)', sizes, engines, results, (f) => fmt(f.wholeRepaint));
    printTable('bare page, as many curves scaled in every frame: median frame interval (ms)', sizes, engines, results, (f) => fmt(f.bareFrame));
    printTable('memory of the process tree, PSS (MiB)', sizes, engines, results, (f) => fmt(f.memoryKiB === undefined ? undefined : f.memoryKiB / 1024));

    console.log('\nTargets');
    for (const engine of engines) {
      const at = (size: number) => results.get(engine.label)!.get(size);
      const lines: [string, string][] = [
        ['change → first frame ≤ 33.3 ms at 1 to 20 runs', verdict(Math.max(...[1, 10, 20].map((s) => at(s)?.firstFrame ?? NaN)), (v) => v <= TWO_FRAMES_MS)],
        ['change → first frame ≤ 100 ms at 100 runs', verdict(at(100)?.firstFrame, (v) => v <= 100)],
        ['state update + render ≤ 8 ms at 10 runs', verdict(at(10)?.sync, (v) => v <= 8)],
        ['draw-in: no frame over 33 ms after the first, up to 50 runs (median per change)', verdict(Math.max(...[1, 10, 20, 50].map((s) => at(s)?.longFrames ?? NaN)), (v) => v === 0)],
        ['draw-in: median frame ≤ 16.7 ms at 100 runs', verdict(at(100)?.drawInMedian, (v) => v <= FRAME_MS + 0.05)],
        ['hover update ≤ 8 ms at 100 runs (median)', verdict(at(100)?.hover, (v) => v <= 8)],
      ];
      console.log(`  ${engine.label}`);
      for (const [what, v] of lines) console.log(`    ${v.padEnd(13)} ${what}`);
    }
    if (o.shots) console.log(`\nScreenshots and reports in ${o.shots}: ${readdirSync(o.shots).join(', ')}`);
  } finally {
    for (const engine of live) await engine.close().catch(() => undefined);
    rmSync(dir, { recursive: true, force: true });
  }
}
