/// <reference lib="dom" />
// The PDF export in the real program: press the button, find the file in the
// download folder and read every part of it back.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { reportPdfFacts } from '../test-support/reportPdfFacts';
import type { ReportPdfFacts } from '../test-support/reportPdfFacts';
import { acceptAlert, alertText, builtFixture, chooseFile, fixture, loadBaseRun, loadTuningRun, startProgram, waitForDownload, type Program } from './harness';

const EXPORT_BUTTON = '[data-testid="export-button"]';

interface ButtonState {
  label: string;
  disabled: boolean;
}

/** The export button's label and enabled state as the page shows them now. */
function buttonState(browser: WebdriverIO.Browser): Promise<ButtonState> {
  return browser.execute((selector: string) => {
    const button = document.querySelector<HTMLButtonElement>(selector)!;
    return { label: button.textContent ?? '', disabled: button.disabled };
  }, EXPORT_BUTTON);
}

/** Starts recording every state the export button passes through. */
async function recordButton(browser: WebdriverIO.Browser): Promise<void> {
  await browser.execute((selector: string) => {
    const button = document.querySelector<HTMLButtonElement>(selector)!;
    const states: ButtonState[] = [];
    const note = () => {
      const state = { label: button.textContent ?? '', disabled: button.disabled };
      const last = states[states.length - 1];
      if (!last || last.label !== state.label || last.disabled !== state.disabled) states.push(state);
    };
    note();
    new MutationObserver(note).observe(button, { subtree: true, childList: true, characterData: true, attributes: true });
    (window as unknown as { buttonStates: ButtonState[] }).buttonStates = states;
  }, EXPORT_BUTTON);
}

function recordedButtonStates(browser: WebdriverIO.Browser): Promise<ButtonState[]> {
  return browser.execute(() => (window as unknown as { buttonStates: ButtonState[] }).buttonStates);
}

async function waitForIdleButton(browser: WebdriverIO.Browser): Promise<void> {
  await browser.waitUntil(async () => !(await buttonState(browser)).disabled, {
    timeout: 30_000,
    interval: 50,
    timeoutMsg: 'the export button did not become enabled',
  });
}

async function loadRuns(browser: WebdriverIO.Browser): Promise<void> {
  await loadBaseRun(browser, fixture('export-base.csv'));
  await loadTuningRun(browser, fixture('export-tuning.csv'));
  await waitForIdleButton(browser);
}

async function setVehicleName(browser: WebdriverIO.Browser, name: string): Promise<void> {
  await (await browser.$('[data-testid="tab-settings"]')).click();
  const field = await browser.$('[data-testid="vehicle-name-field"]');
  await field.waitForExist();
  await field.clearValue();
  if (name) await field.setValue(name);
  await browser.waitUntil(async () => (await field.getValue()) === name);
  await (await browser.$('[data-testid="tab-dataRuns"]')).click();
}

function downloads(dir: string): string[] {
  return existsSync(dir) ? readdirSync(dir).sort() : [];
}

/** Red, green and blue of the image sample at (x, y). */
function sample(facts: ReportPdfFacts, x: number, y: number): number[] {
  const at = (y * facts.image.width + x) * 3;
  return [...facts.image.samples.subarray(at, at + 3)];
}

describe('PDF export', () => {
  let program: Program;
  let browser: WebdriverIO.Browser;

  // Every document the program serves is logged by a small preloaded shim.
  const shimDir = mkdtempSync(join(tmpdir(), 'torkvane-export-'));
  const requestLog = join(shimDir, 'requests.log');

  beforeAll(async () => {
    const shim = builtFixture('export-request-log.so');
    program = await startProgram({ env: { LD_PRELOAD: shim, REQUEST_LOG_FILE: requestLog } });
    browser = program.browser;
  });
  afterAll(async () => {
    await program?.close();
    rmSync(shimDir, { recursive: true, force: true });
  });

  it('does nothing on a press while there are no runs', async () => {
    expect(await buttonState(browser)).toEqual({ label: 'PDF Exportieren', disabled: true });
    await browser.execute((selector: string) => document.querySelector<HTMLButtonElement>(selector)!.click(), EXPORT_BUTTON);
    await sleep(1000);
    expect(await buttonState(browser)).toEqual({ label: 'PDF Exportieren', disabled: true });
    expect(downloads(program.downloadDir)).toEqual([]);
  });

  let card: { width: number; height: number };
  let first: ReportPdfFacts;

  it('saves the chart card as the report file named after the vehicle', async () => {
    await loadRuns(browser);
    // Let the curves finish drawing in, so that the file shows the finished chart.
    await sleep(2000);
    card = await browser.execute(() => {
      const box = document.querySelector('[data-testid="chart-card"]')!.getBoundingClientRect();
      return { width: box.width, height: box.height };
    });
    expect(card).toEqual({ width: 816, height: 666 });

    await recordButton(browser);
    await (await browser.$(EXPORT_BUTTON)).click();
    const path = await waitForDownload(program.downloadDir, 'Mein_Fahrzeug_Dyno.pdf');
    await waitForIdleButton(browser);
    expect(await recordedButtonStates(browser)).toEqual([
      { label: 'PDF Exportieren', disabled: false },
      { label: 'Generiere...', disabled: true },
      { label: 'PDF Exportieren', disabled: false },
    ]);

    const bytes = readFileSync(path);
    first = reportPdfFacts(new Uint8Array(bytes));
    expect(first.header).toBe('%PDF-1.3\n%\xBA\xDF\xAC\xE0\n');
    expect(first.pageCount).toBe(1);
    [0, 0, 841.89, 595.28].forEach((v, i) => expect(first.mediaBox[i]).toBeCloseTo(v, 9));
    expect(first.xObjectNames).toHaveLength(1);
    expect(first.image).toMatchObject({
      keys: ['BitsPerComponent', 'ColorSpace', 'Height', 'Length', 'Subtype', 'Type', 'Width'],
      width: 1632,
      height: 1332,
      colorSpace: 'DeviceRGB',
      bitsPerComponent: 8,
    });
    expect(first.image.samples.length).toBe(3 * 1632 * 1332);
    expect(first.content.keys).toEqual(['Length']);
    const [a, b, c, d, e, f] = first.content.imageMatrix;
    expect([b, c, e]).toEqual([0, 0, 0]);
    expect(a).toBeCloseTo((297 * 72) / 25.4, 6);
    expect(d).toBeCloseTo((210 * 72) / 25.4, 6);
    expect(f).toBeCloseTo(595.28 - (210 * 72) / 25.4, 6);
    expect(first.info.keys).toEqual(['CreationDate', 'Producer']);
    expect(first.info.producer).toBe('jsPDF 4.2.1');
    expect(first.info.creationDate).toMatch(/^D:\d{14}[+-]\d\d'\d\d'$/);
    expect(first.catalog).toEqual({ openActionTargetsPage: true, openActionRest: ['/FitH', null], pageLayout: 'OneColumn' });
    expect(first.ids.hex).toEqual([true, true]);
    expect(first.ids.values[0]).toMatch(/^[0-9A-F]{32}$/);
    expect(first.ids.values[1]).toBe(first.ids.values[0]);
    expect(bytes.length - 3 * 1632 * 1332).toBeLessThan(16 * 1024);

    // Independent readers agree.
    execFileSync('qpdf', ['--check', path]);
    const images = execFileSync('pdfimages', ['-list', path], { encoding: 'utf8' }).trim().split('\n').slice(2);
    expect(images).toHaveLength(1);
    expect(images[0].trim().split(/\s+/).slice(3, 9)).toEqual(['1632', '1332', 'rgb', '3', '8', 'image']);
    expect(execFileSync('pdfinfo', [path], { encoding: 'utf8' })).toMatch(/Page size:\s+841\.89 x 595\.28 pts/);
  });

  it('draws the card on #050505 with its border and rounded corners, without its shadow', () => {
    const fill = [5, 5, 5];
    // Outside the rounded corners: the fill.
    for (const [x, y] of [
      [0, 0],
      [2, 2],
      [1631, 0],
      [0, 1331],
      [1629, 1329],
    ]) {
      expect(sample(first, x, y), `sample at ${x}, ${y}`).toEqual(fill);
    }
    // The 1 px border (2 samples) in white at 10 % over the fill, along each edge's middle.
    const border = (v: number[]) => v.every((c) => c >= 26 && c <= 34);
    for (const [x, y] of [
      [0, 666],
      [1, 666],
      [1631, 666],
      [816, 0],
      [816, 1331],
    ]) {
      expect(border(sample(first, x, y)), `border at ${x}, ${y}: ${sample(first, x, y)}`).toBe(true);
    }
    // Just inside the border: the card's background, replaced by the fill.
    expect(sample(first, 4, 666)).toEqual(fill);
    expect(sample(first, 816, 4)).toEqual(fill);
  });

  it('shows the chart: both runs drawn in their colours', () => {
    let grey = 0;
    let cyan = 0;
    const { samples } = first.image;
    for (let i = 0; i < samples.length; i += 3) {
      const [r, g, b] = [samples[i], samples[i + 1], samples[i + 2]];
      if (Math.abs(r - 0x9c) < 12 && Math.abs(g - 0xa3) < 12 && Math.abs(b - 0xaf) < 12) grey++;
      if (r < 40 && Math.abs(g - 0xe5) < 20 && b > 230) cyan++;
    }
    expect(grey).toBeGreaterThan(2000);
    expect(cyan).toBeGreaterThan(2000);
  });

  it('saves a second export beside the first, with a fresh /ID', async () => {
    await (await browser.$(EXPORT_BUTTON)).click();
    const path = await waitForDownload(program.downloadDir, 'Mein_Fahrzeug_Dyno (1).pdf');
    const second = reportPdfFacts(new Uint8Array(readFileSync(path)));
    expect(second.ids.values[0]).not.toBe(first.ids.values[0]);
    expect(second.ids.values[1]).toBe(second.ids.values[0]);
    expect(downloads(program.downloadDir)).toEqual(['Mein_Fahrzeug_Dyno (1).pdf', 'Mein_Fahrzeug_Dyno.pdf']);
  });

  it('fetched each engine file once and never the optional ones', async () => {
    const requested = readFileSync(requestLog, 'utf8')
      .trim()
      .split('\n')
      .map((uri) => new URL(uri).pathname);
    const kinds = requested.map((path) => path.replace(/-[A-Za-z0-9_-]{8}\.(js|css)$/, '.$1'));
    expect(new Set(kinds).size, kinds.join(' ')).toBe(kinds.length);
    expect(kinds.filter((k) => k !== '/favicon.svg').sort()).toEqual([
      '/assets/dom-to-image-more.min.js',
      '/assets/index.css',
      '/assets/index.js',
      '/assets/jspdf.es.min.js',
      '/assets/typeof.js',
      '/index.html',
    ]);
    // The renderer first, then the writer and its support file.
    const renderer = kinds.indexOf('/assets/dom-to-image-more.min.js');
    expect(renderer).toBeLessThan(kinds.indexOf('/assets/jspdf.es.min.js'));
    expect(renderer).toBeLessThan(kinds.indexOf('/assets/typeof.js'));
  });

  it('makes one file from two presses in one turn, named after the vehicle name at the press', async () => {
    await setVehicleName(browser, 'Red Car Two');
    await waitForIdleButton(browser);
    // Two presses within one turn of the page's event loop.
    await browser.execute((selector: string) => {
      const button = document.querySelector<HTMLButtonElement>(selector)!;
      button.click();
      button.click();
    }, EXPORT_BUTTON);
    await waitForDownload(program.downloadDir, 'Red_Car Two_Dyno.pdf');
    await waitForIdleButton(browser);
    await sleep(1500);
    expect(downloads(program.downloadDir).filter((name) => name.startsWith('Red_Car'))).toEqual(['Red_Car Two_Dyno.pdf']);
  });

  it('keeps the name of the press when the vehicle name changes during the export', async () => {
    await setVehicleName(browser, ' Golf');
    await (await browser.$('[data-testid="tab-settings"]')).click();
    await (await browser.$('[data-testid="vehicle-name-field"]')).waitForExist();
    // Press, then type at once, while the export is still running.
    await browser.execute((selector: string) => {
      document.querySelector<HTMLButtonElement>(selector)!.click();
      const field = document.querySelector<HTMLInputElement>('[data-testid="vehicle-name-field"]')!;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, 'Polo');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    }, EXPORT_BUTTON);
    await waitForDownload(program.downloadDir, '_Golf_Dyno.pdf');
    await waitForIdleButton(browser);
    expect(await (await browser.$('[data-testid="chart-title"]')).getText()).toMatch(/^Polo/);
    expect(downloads(program.downloadDir).some((name) => name.startsWith('Polo'))).toBe(false);
    await (await browser.$('[data-testid="tab-dataRuns"]')).click();
  });

  it('makes a raster of twice the card size, truncated to whole pixels', async () => {
    await setVehicleName(browser, 'Bruchteil');
    const box = await browser.execute(() => {
      const card = document.querySelector<HTMLElement>('[data-testid="chart-card"]')!;
      Object.assign(card.style, { flex: '0 0 auto', width: '400.75px', height: '300.25px' });
      const { width, height } = card.getBoundingClientRect();
      return { width, height };
    });
    expect(box).toEqual({ width: 400.75, height: 300.25 });
    await (await browser.$(EXPORT_BUTTON)).click();
    const path = await waitForDownload(program.downloadDir, 'Bruchteil_Dyno.pdf');
    await waitForIdleButton(browser);
    const facts = reportPdfFacts(new Uint8Array(readFileSync(path)));
    expect([facts.image.width, facts.image.height]).toEqual([801, 600]);
    expect(sample(facts, 0, 0)).toEqual([5, 5, 5]);
    await browser.execute(() => {
      const card = document.querySelector<HTMLElement>('[data-testid="chart-card"]')!;
      card.style.removeProperty('flex');
      card.style.removeProperty('width');
      card.style.removeProperty('height');
    });
  });

  it('reports a failed capture in the message box, hands over no file and can export again', async () => {
    await setVehicleName(browser, 'Fehlerfall');
    const before = downloads(program.downloadDir);
    await recordButton(browser);
    // Break the canvas the capture draws into.
    await browser.execute(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      (window as unknown as { restoreCanvas: () => void }).restoreCanvas = () => {
        HTMLCanvasElement.prototype.getContext = original;
      };
      HTMLCanvasElement.prototype.getContext = () => {
        throw new Error('canvas unavailable for the test');
      };
    });
    await (await browser.$(EXPORT_BUTTON)).click();
    expect(await alertText(browser)).toBe('Fehler beim PDF Export: canvas unavailable for the test');
    await acceptAlert(browser);
    await waitForIdleButton(browser);
    expect(await recordedButtonStates(browser)).toEqual([
      { label: 'PDF Exportieren', disabled: false },
      { label: 'Generiere...', disabled: true },
      { label: 'PDF Exportieren', disabled: false },
    ]);
    await sleep(1000);
    expect(downloads(program.downloadDir)).toEqual(before);

    await browser.execute(() => (window as unknown as { restoreCanvas: () => void }).restoreCanvas());
    await (await browser.$(EXPORT_BUTTON)).click();
    await waitForDownload(program.downloadDir, 'Fehlerfall_Dyno.pdf');
  });
});

describe('PDF export on a display scaled to 200 %', () => {
  let program: Program;
  beforeAll(async () => {
    program = await startProgram({ env: { GDK_SCALE: '2' } });
  });
  afterAll(async () => {
    await program?.close();
  });

  it('makes the same raster for the same card size in CSS pixels', async () => {
    const { browser } = program;
    expect(await browser.execute(() => window.devicePixelRatio)).toBe(2);
    // Workaround: pointer input is unreliable on a window larger than the screen,
    // so the page is driven from inside. Use the pointer once the test display is
    // large enough for the doubled window.
    await chooseFile(browser, '[data-testid="base-upload-input"]', fixture('export-base.csv'));
    await waitForIdleButton(browser);
    const cardBox = () =>
      browser.execute(() => {
        const { width, height } = document.querySelector('[data-testid="chart-card"]')!.getBoundingClientRect();
        return `${width} × ${height}`;
      });
    // The window manager may still be fitting the doubled window to the screen.
    let box = '';
    await browser.waitUntil(async () => {
      const previous = box;
      box = await cardBox();
      return box === previous;
    }, { timeout: 10_000, interval: 500 });
    await browser.execute((selector: string) => document.querySelector<HTMLButtonElement>(selector)!.click(), EXPORT_BUTTON);
    const path = await waitForDownload(program.downloadDir, 'Mein_Fahrzeug_Dyno.pdf');
    expect(await cardBox()).toBe(box);
    const [width, height] = box.split(' × ').map(Number);
    const facts = reportPdfFacts(new Uint8Array(readFileSync(path)));
    expect([facts.image.width, facts.image.height]).toEqual([Math.floor(2 * width), Math.floor(2 * height)]);
  });
});
