/// <reference lib="dom" />
// Times the PDF export from the press to the file saved in the download folder,
// split into its steps, for the first export and for later ones. Beside it, in the
// same program run, the same work done the other way: the capture encoded as a
// PNG and decoded again by the PDF writer. Rounds alternate between the two ways.
// "saving" is the rest of the time from the press until the file is in the
// download folder: the web view's download handling and WebDriver's round trip.
import { closeSync, fstatSync, openSync, readSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { loadBaseRun, loadTuningRun, startProgram } from '../../ui/e2e/harness';
import { verdict } from '../verdict';

const LATER_ROUNDS = 7;
const TARGET_RATIO = 0.6;
const STRUCTURE_ALLOWANCE = 16 * 1024;
const STEPS = ['paint', 'load', 'capture', 'encode', 'image', 'write', 'handover'] as const;
type Step = (typeof STEPS)[number];

interface Timing {
  total: number;
  size?: number; // bytes of the saved report
  steps: Partial<Record<Step | 'saving', number>>;
}

const fixture = (name: string) => new URL(`../../ui/e2e/fixtures/${name}`, import.meta.url).pathname;
const BUTTON = '[data-testid="export-button"]';

interface Saved {
  at: number; // performance.now() when the whole file was first seen
  size: number;
}

/**
 * The size of the file at `path` if it holds a whole PDF (from "%PDF-" to its
 * closing "%%EOF"), else undefined. The download first claims the name with an
 * empty file, which the finished report replaces.
 */
function wholePdfSize(path: string): number | undefined {
  let fd: number;
  try {
    fd = openSync(path, 'r');
  } catch {
    return undefined;
  }
  try {
    const { size } = fstatSync(fd);
    if (size < 16) return undefined;
    const head = Buffer.alloc(5);
    const tail = Buffer.alloc(Math.min(size, 64));
    readSync(fd, head, 0, head.length, 0);
    readSync(fd, tail, 0, tail.length, size - tail.length);
    const whole = head.toString('latin1') === '%PDF-' && /%%EOF\s*$/.test(tail.toString('latin1'));
    return whole ? size : undefined;
  } finally {
    closeSync(fd);
  }
}

/** Waits until `name` in `dir` is the whole report. */
async function waitSaved(dir: string, name: string, timeoutMs = 60_000): Promise<Saved> {
  const path = join(dir, name);
  const deadline = performance.now() + timeoutMs;
  while (performance.now() < deadline) {
    const size = wholePdfSize(path);
    if (size !== undefined) return { at: performance.now(), size };
    await sleep(2);
  }
  throw new Error(`${name} was not saved whole within ${timeoutMs} ms`);
}

/** Presses the export button and times it until `name` is saved. */
async function productExport(browser: WebdriverIO.Browser, dir: string, name: string): Promise<Timing> {
  await browser.execute(() => performance.clearMeasures());
  const start = performance.now();
  await browser.execute((selector: string) => document.querySelector<HTMLButtonElement>(selector)!.click(), BUTTON);
  const saved = await waitSaved(dir, name);
  await browser.waitUntil(() =>
    browser.execute((selector: string) => !document.querySelector<HTMLButtonElement>(selector)!.disabled, BUTTON),
  );
  const measures = await browser.execute(() =>
    performance.getEntriesByType('measure').map((m) => [m.name, m.duration, m.startTime + m.duration] as const),
  );
  const steps: Timing['steps'] = {};
  for (const [measure, duration] of measures) steps[measure.replace('export:', '') as Step] = duration;
  const total = saved.at - start;
  const inPage = Object.values(steps).reduce((a, b) => a + (b ?? 0), 0);
  steps.saving = total - inPage;
  return { total, steps, size: saved.size };
}

/** The same export with the capture passed through PNG, handed over as `name`. */
async function pngPathExport(
  browser: WebdriverIO.Browser,
  dir: string,
  name: string,
  urls: { renderer: string; writer: string },
): Promise<Timing> {
  const start = performance.now();
  const steps = (await browser.executeAsync(
    (urls: { renderer: string; writer: string }, name: string, done: (r: unknown) => void) => {
      const run = async () => {
        const steps: Record<string, number> = {};
        let t = performance.now();
        const lap = (step: string) => {
          const now = performance.now();
          steps[step] = now - t;
          t = now;
        };
        // Built from text, so that the bench's own module loader leaves it alone.
        const importModule = new Function('url', 'return import(url)') as (url: string) => Promise<any>;
        const domToImage = (await importModule(urls.renderer)).default;
        const { jsPDF } = await importModule(urls.writer);
        lap('load');
        const card = document.querySelector<HTMLElement>('[data-testid="chart-card"]')!;
        const { width, height } = card.getBoundingClientRect();
        const canvas: HTMLCanvasElement = await domToImage.toCanvas(card, {
          width,
          height,
          scale: 2,
          bgcolor: '#050505',
          style: { boxShadow: 'none' },
          disableEmbedFonts: true,
          disableInlineImages: true,
        });
        lap('capture');
        const png = canvas.toDataURL('image/png');
        lap('encode');
        const doc = new jsPDF({ orientation: 'landscape', unit: 'mm', format: 'a4' });
        doc.addImage(png, 'PNG', 0, 0, 297, 210, 'card', 'NONE');
        lap('image');
        const bytes: ArrayBuffer = doc.output('arraybuffer');
        lap('write');
        const url = URL.createObjectURL(new Blob([bytes], { type: 'application/pdf' }));
        const link = document.createElement('a');
        link.href = url;
        link.download = name;
        setTimeout(() => link.click(), 0);
        setTimeout(() => URL.revokeObjectURL(url), 40_000);
        lap('handover');
        return steps;
      };
      run().then(done, (e: unknown) => done({ error: String(e) }));
    },
    urls,
    name,
  )) as Record<string, number> | { error: string };
  if ('error' in steps) throw new Error(String(steps.error));
  const saved = await waitSaved(dir, name);
  const total = saved.at - start;
  const inPage = Object.values(steps).reduce((a, b) => a + (b ?? 0), 0);
  return { total, steps: { ...steps, saving: total - inPage }, size: saved.size };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function medianTiming(timings: Timing[]): Timing {
  const steps: Timing['steps'] = {};
  for (const step of [...STEPS, 'saving'] as const) {
    const values = timings.map((t) => t.steps[step]).filter((v): v is number => v !== undefined);
    if (values.length) steps[step] = median(values);
  }
  return { total: median(timings.map((t) => t.total)), steps };
}

function printRow(label: string, timing: Timing): void {
  const cell = (v: number | undefined) => (v === undefined ? '        –' : v.toFixed(0).padStart(9));
  const cells = [...STEPS, 'saving'].map((s) => cell(timing.steps[s as Step]));
  console.log(`${label.padEnd(30)}${cells.join('')}${cell(timing.total)} ms`);
}

export async function main(): Promise<void> {
  const program = await startProgram();
  const { browser, downloadDir } = program;
  try {
    await loadBaseRun(browser, fixture('export-base.csv'));
    await loadTuningRun(browser, fixture('export-tuning.csv'));
    await browser.waitUntil(() =>
      browser.execute((selector: string) => !document.querySelector<HTMLButtonElement>(selector)!.disabled, BUTTON),
    );
    await sleep(2000); // the curves finish drawing in

    const card = await browser.execute(() => {
      const box = document.querySelector('[data-testid="chart-card"]')!.getBoundingClientRect();
      return { width: box.width, height: box.height };
    });
    const first = await productExport(browser, downloadDir, 'Mein_Fahrzeug_Dyno.pdf');
    const fileSize = first.size;

    // The engines the first export loaded, under their build-tagged names.
    const urls = await browser.execute(async () => {
      const main = document.querySelector<HTMLScriptElement>('script[type="module"]')!.src;
      const source = await (await fetch(main)).text();
      const chunk = (pattern: RegExp) => new URL(`/assets/${pattern.exec(source)![0]}`, main).href;
      return {
        renderer: chunk(/dom-to-image-more\.min-[\w-]{8}\.js/),
        writer: chunk(/jspdf\.es\.min-[\w-]{8}\.js/),
      };
    });

    const raw: Timing[] = [];
    const png: Timing[] = [];
    for (let round = 1; round <= LATER_ROUNDS; round++) {
      raw.push(await productExport(browser, downloadDir, `Mein_Fahrzeug_Dyno (${round}).pdf`));
      await sleep(300);
      png.push(await pngPathExport(browser, downloadDir, `png-path-${round}.pdf`, urls));
      await sleep(300);
    }
    const pngFirst = png[0];
    const later = medianTiming(raw);
    const pngLater = medianTiming(png.slice(1));

    console.log(`PDF export, chart card ${card.width} × ${card.height} CSS px, raster ${Math.floor(2 * card.width)} × ${Math.floor(2 * card.height)}`);
    console.log(`${''.padEnd(30)}${[...STEPS, 'saving', 'total'].map((s) => s.padStart(9)).join('')}`);
    printRow('raw pixels, first export', first);
    printRow(`raw pixels, later (median ${raw.length})`, later);
    printRow('through PNG, first in page', pngFirst);
    printRow(`through PNG, later (median ${png.length - 1})`, pngLater);
    const ratio = later.total / pngLater.total;
    console.log(
      `later export / PNG path: ${ratio.toFixed(2)}   target ≤ ${TARGET_RATIO.toFixed(2)}   ${verdict(ratio, (r) => r <= TARGET_RATIO)}`,
    );
    // The report holds the raster uncompressed: it can be no smaller than its pixels.
    const floor = 3 * Math.floor(2 * card.width) * Math.floor(2 * card.height);
    const extra = fileSize === undefined ? undefined : fileSize - floor;
    const sizeVerdict =
      extra !== undefined && extra < 0 ? 'NOT met (smaller than the raw raster)' : verdict(extra, (e) => e <= STRUCTURE_ALLOWANCE);
    console.log(
      `file size ${fileSize ?? 'NOT MEASURED'} B   floor 3 × W × H = ${floor} B   structure ${extra ?? '–'} B   allowance ${STRUCTURE_ALLOWANCE} B   ${sizeVerdict}`,
    );
  } finally {
    await program.close();
  }
}
