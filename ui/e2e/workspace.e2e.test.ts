import { mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { acceptAlert, alertText, chooseFile, fixture, startProgram, type Program } from './harness';

// The workspace screen in the real program: the sidebar's controls, the chart
// panel's header and card, the window's geometry and the theme's styles, all
// read back from the live document through WebDriver.

/**
 * One shader cache for every start, outside the throw-away HOME: the software renderer
 * then draws its first frames at once, and nothing writes into HOME while it is removed.
 */
const SHADER_CACHE = join(tmpdir(), 'torkvane-e2e-shader-cache');
mkdirSync(SHADER_CACHE, { recursive: true });

/** Starts one program for the describe block it is called in, and closes it after the block. */
function programPerBlock(ready: (browser: WebdriverIO.Browser) => void | Promise<void>): void {
  let program: Program | undefined;
  beforeAll(async () => {
    program = await startProgram({ env: { MESA_SHADER_CACHE_DIR: SHADER_CACHE } });
    await ready(program.browser);
  });
  afterAll(async () => {
    await program?.close();
  });
}

const byTestId = (id: string) => `[data-testid="${id}"]`;
const BASE_INPUT = byTestId('base-upload-input');
const PALETTE = ['#00E5FF', '#FF3366', '#FFD700', '#00FF66', '#B266FF'];
const REJECTED = 'CSV Format wird nicht erkannt. Benötigt: RPM, Torque, Power.';

/** "#00E5FF" as the computed style writes it. */
function rgb(hex: string): string {
  const n = Number.parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 0xff}, ${n & 0xff})`;
}

/** A computed colour as [r, g, b, alpha in 8 bits], so that rounding of the alpha text does not matter. */
function rgba8(colour: string): number[] {
  const parts = /rgba?\(([^)]+)\)/.exec(colour)?.[1].split(',').map((p) => Number(p.trim()));
  if (!parts) throw new Error(`not a colour: ${colour}`);
  const [r, g, b, a = 1] = parts;
  return [r, g, b, Math.round(a * 255)];
}

async function text(browser: WebdriverIO.Browser, selector: string): Promise<string> {
  return browser.execute((s: string) => document.querySelector(s)?.textContent ?? '', selector);
}

async function count(browser: WebdriverIO.Browser, selector: string): Promise<number> {
  return browser.execute((s: string) => document.querySelectorAll(s).length, selector);
}

async function style(browser: WebdriverIO.Browser, selector: string, props: string[]): Promise<Record<string, string>> {
  return browser.execute(
    (s: string, names: string[]) => {
      const element = document.querySelector(s);
      if (!element) throw new Error(`missing ${s}`);
      const computed = getComputedStyle(element);
      return Object.fromEntries(names.map((name) => [name, computed.getPropertyValue(name)]));
    },
    selector,
    props,
  );
}

async function rect(browser: WebdriverIO.Browser, selector: string) {
  return browser.execute((s: string) => {
    const r = document.querySelector(s)!.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  }, selector);
}

async function until(browser: WebdriverIO.Browser, what: string, check: () => Promise<boolean>): Promise<void> {
  await browser.waitUntil(check, { timeout: 10_000, interval: 50, timeoutMsg: what });
}

async function chipLabels(browser: WebdriverIO.Browser): Promise<string[]> {
  return browser.execute(() =>
    [...document.querySelectorAll('[data-testid="legend-chip-label"]')].map((e) => e.textContent ?? ''),
  );
}

interface CardView {
  id: string;
  name: string;
  dot: string;
  count: string | null;
  uploadZone: boolean;
}

async function tuningCards(browser: WebdriverIO.Browser): Promise<CardView[]> {
  return browser.execute(() =>
    [...document.querySelectorAll<HTMLElement>('[data-testid="tuning-run-card"]')].map((card) => ({
      id: card.dataset.runId ?? '',
      name: card.querySelector<HTMLInputElement>('[data-testid="tuning-name"]')!.value,
      dot: getComputedStyle(card.querySelector('[data-testid="tuning-dot"]')!).backgroundColor,
      count: card.querySelector('[data-testid="tuning-count"]')?.textContent ?? null,
      uploadZone: card.querySelector('[data-testid="tuning-upload"]') !== null,
    })),
  );
}

const tuningInput = (id: string) => `[data-run-id="${id}"] ${byTestId('tuning-upload-input')}`;

async function addTuningRuns(browser: WebdriverIO.Browser, n: number): Promise<void> {
  const before = await count(browser, byTestId('tuning-run-card'));
  for (let i = 0; i < n; i += 1) {
    await browser.$(byTestId('add-tuning-run')).click();
    // Ids come from the clock in milliseconds; let each click land in a millisecond of its own.
    await browser.pause(5);
  }
  await until(browser, 'tuning runs were not added', async () => (await count(browser, byTestId('tuning-run-card'))) === before + n);
}

async function loadTuning(browser: WebdriverIO.Browser, id: string, file: string, expected: string): Promise<void> {
  await chooseFile(browser, tuningInput(id), fixture(file));
  await until(browser, `tuning run ${id} did not show ${expected}`, async () =>
    (await tuningCards(browser)).some((card) => card.id === id && card.count === expected),
  );
}

/** Types text key by key into the focused element (one action per key, so repeated keys all land). */
async function type(browser: WebdriverIO.Browser, keys: string): Promise<void> {
  for (const key of keys) await browser.keys(key);
}

/** Replaces a field's text with real key presses: select all, then type over it (or delete it). */
async function retype(browser: WebdriverIO.Browser, selector: string, keys: string): Promise<void> {
  await browser.$(selector).click();
  await browser.keys(['Control', 'a']);
  if (keys === '') await browser.keys('Backspace');
  else await type(browser, keys);
}

/**
 * Lets the theme's transitions finish. A transition moves only when the web view draws a
 * frame, and for the first seconds after start under Xvfb (fresh HOME, so the software
 * renderer builds its shader cache) frames come late. Waiting on animation frames waits
 * for them instead of for a guessed time.
 */
async function settle(browser: WebdriverIO.Browser, ms = 300): Promise<void> {
  await browser.executeAsync((duration: number, done: () => void) => {
    const start = performance.now();
    const tick = () => (performance.now() - start < duration ? requestAnimationFrame(tick) : done());
    requestAnimationFrame(tick);
  }, ms);
}

async function fieldValue(browser: WebdriverIO.Browser, selector: string): Promise<string> {
  return browser.execute((s: string) => document.querySelector<HTMLInputElement>(s)!.value, selector);
}

async function exportEnabled(browser: WebdriverIO.Browser): Promise<boolean> {
  return browser.execute(() => !document.querySelector<HTMLButtonElement>('[data-testid="export-button"]')!.disabled);
}

describe('workspace at start', () => {
  let browser: WebdriverIO.Browser;
  programPerBlock((b) => {
    browser = b;
  });

  it('opens on Data Runs with nothing loaded and the empty chart card', async () => {
    const view = await browser.execute(() => {
      const q = (s: string) => document.querySelector(s);
      return {
        dataRunsSelected: q('[data-testid="tab-dataRuns"]')!.getAttribute('aria-selected'),
        settingsSelected: q('[data-testid="tab-settings"]')!.getAttribute('aria-selected'),
        baseUploadZone: q('[data-testid="base-upload"]') !== null,
        baseCount: q('[data-testid="base-count-row"]') !== null,
        tuningChildren: q('[data-testid="tuning-section"]')!.childElementCount,
        title: q('[data-testid="chart-title"]')!.textContent,
        emptyState: q('[data-testid="chart-card"] [data-testid="empty-state"]')?.textContent ?? null,
        chart: q('[data-testid="power-torque-chart"]') !== null,
        exportLabel: q('[data-testid="export-button"]')!.textContent,
        logo: q('[data-testid="sidebar-header"]')!.textContent,
      };
    });
    expect(view).toEqual({
      dataRunsSelected: 'true',
      settingsSelected: 'false',
      baseUploadZone: true,
      baseCount: false,
      tuningChildren: 1,
      title: 'Mein Fahrzeug | Dyno Run',
      emptyState: 'Lade eine CSV Datei in der Sidebar um zu starten.',
      chart: false,
      exportLabel: 'PDF Exportieren',
      logo: 'TORKVANEPro Desktop',
    });
    expect(await exportEnabled(browser)).toBe(false);
    expect(await chipLabels(browser)).toEqual(['Ori Leistung']);
    // Capitals are only displayed; the stored letters stay.
    expect(await browser.$(byTestId('sidebar-header')).getText()).toContain('PRO DESKTOP');
  });

  it('lays out the 1200 x 800 window: 320 px sidebar, 816 x 666 chart card, 38 px header row', async () => {
    const geometry = await browser.execute(() => {
      const box = (s: string) => {
        const r = document.querySelector(s)!.getBoundingClientRect();
        return [r.x, r.y, r.width, r.height];
      };
      return {
        viewport: [innerWidth, innerHeight],
        sidebar: box('[data-testid="sidebar"]'),
        panel: box('[data-testid="chart-panel"]'),
        header: box('[data-testid="chart-header"]'),
        card: box('[data-testid="chart-card"]'),
        chip: box('[data-testid="legend-chip"]'),
        uploadZone: box('[data-testid="base-upload"]'),
        tabs: [box('[data-testid="tab-dataRuns"]'), box('[data-testid="tab-settings"]')],
      };
    });
    expect(geometry.viewport).toEqual([1200, 800]);
    expect(geometry.sidebar).toEqual([0, 0, 320, 800]);
    expect(geometry.panel).toEqual([320, 0, 880, 800]);
    expect(geometry.header).toEqual([352, 32, 816, 38]);
    expect(geometry.card).toEqual([352, 102, 816, 666]);
    expect(geometry.chip[3]).toBe(38);
    expect(geometry.uploadZone[3]).toBe(96);
    // Two equal tabs 8 px apart inside the row's 16 px padding.
    const [dataRuns, settings] = geometry.tabs;
    expect(dataRuns[0]).toBe(16);
    expect(settings[2]).toBe(dataRuns[2]);
    expect(settings[0] - (dataRuns[0] + dataRuns[2])).toBe(8);
  });

  it('draws the chart panel surfaces and its background pattern', async () => {
    const card = await style(browser, byTestId('chart-card'), [
      'background-color',
      'border-top-width',
      'border-top-color',
      'border-top-left-radius',
      'padding-left',
      'box-shadow',
      'box-sizing',
    ]);
    expect(card['background-color']).toBe('rgb(15, 15, 15)');
    expect(card['border-top-width']).toBe('1px');
    expect(rgba8(card['border-top-color'])).toEqual([255, 255, 255, 0x1a]);
    expect(card['border-top-left-radius']).toBe('16px');
    expect(card['padding-left']).toBe('24px');
    expect(card['box-shadow']).toMatch(/rgba\(0, 0, 0, 0\.25\) 0px 25px 50px -12px/);
    expect(card['box-sizing']).toBe('border-box');

    const chip = await style(browser, byTestId('legend-chip'), ['background-color', 'border-top-color', 'border-top-left-radius']);
    expect(rgba8(chip['background-color'])).toEqual([255, 255, 255, 0x0d]);
    expect(rgba8(chip['border-top-color'])).toEqual([255, 255, 255, 0x0d]);
    expect(Number.parseFloat(chip['border-top-left-radius'])).toBeGreaterThanOrEqual(19);

    const panel = await style(browser, byTestId('chart-panel'), ['background-color']);
    expect(rgba8(panel['background-color'])).toEqual([0, 0, 0, 0xf2]);
    const pattern = await style(browser, '.chart-panel__pattern', ['opacity', 'pointer-events', 'background-size']);
    const { 'background-size': size, ...rest } = pattern;
    expect(rest).toEqual({ opacity: '0.5', 'pointer-events': 'none' });
    // One tile size for both layers: WebKitGTK 2.50 repeats it for each layer, 2.54 gives it once.
    expect(new Set(size.split(', '))).toEqual(new Set(['40px 40px']));
    // Horizontal, then vertical: 1 px lines of white at 2 % from 10, 20 and 30 px, nothing on the edges.
    const tile = (await style(browser, '.chart-panel__pattern', ['background-image']))['background-image'];
    const lines = [...tile.matchAll(/rgba\(255, 255, 255, 0\.02\) (\d+)px/g)].map((m) => Number(m[1]));
    expect(lines).toEqual([10, 11, 20, 21, 30, 31, 10, 11, 20, 21, 30, 31]);
    expect(tile).toMatch(/^linear-gradient\(rgba.*\), linear-gradient\(to right, /);

    const suffix = await style(browser, '.chart-title__suffix', ['color', 'font-weight']);
    expect(suffix).toEqual({ color: rgb('#4B5563'), 'font-weight': '400' });
    const title = await style(browser, byTestId('chart-title'), ['font-size', 'line-height', 'font-weight', 'color']);
    expect(title).toEqual({ 'font-size': '24px', 'line-height': '32px', 'font-weight': '700', color: 'rgb(255, 255, 255)' });

    const glyph = await style(browser, `${byTestId('empty-state')} svg`, ['opacity', 'width', 'height', 'stroke-width']);
    expect(glyph).toEqual({ opacity: '0.2', width: '64px', height: '64px', 'stroke-width': '2px' });
  });

  it('shows the arrow over plain text, a hand over the tabs and the upload zone', async () => {
    const cursors = await browser.execute(() =>
      Object.fromEntries(
        [
          '[data-testid="chart-title"]',
          '[data-testid="legend-chip-label"]',
          '[data-testid="sidebar-header"] span',
          '[data-testid="base-run-card"] span',
          '[data-testid="empty-state"] p',
          '[data-testid="tab-settings"]',
          '[data-testid="base-upload"]',
        ].map((selector) => [selector, getComputedStyle(document.querySelector(selector)!).cursor]),
      ),
    );
    expect(cursors).toEqual({
      '[data-testid="chart-title"]': 'default',
      '[data-testid="legend-chip-label"]': 'default',
      '[data-testid="sidebar-header"] span': 'default',
      '[data-testid="base-run-card"] span': 'default',
      '[data-testid="empty-state"] p': 'default',
      '[data-testid="tab-settings"]': 'pointer',
      '[data-testid="base-upload"]': 'pointer',
    });
  });

  it('draws the disabled export button at 30 % with the hover colour and without growing', async () => {
    const rest = await style(browser, byTestId('export-button'), ['background-color', 'color', 'opacity', 'cursor', 'transform']);
    expect(rest).toEqual({
      'background-color': rgb('#00E5FF'),
      color: 'rgb(0, 0, 0)',
      opacity: '0.3',
      cursor: 'not-allowed',
      transform: 'none',
    });
    await browser.$(byTestId('export-button')).moveTo();
    await settle(browser);
    const hovered = await style(browser, byTestId('export-button'), ['background-color', 'transform']);
    expect(hovered).toEqual({ 'background-color': rgb('#00B3CC'), transform: 'none' });
    await browser.$(byTestId('chart-title')).moveTo();
  });
});

describe('base run', () => {
  let browser: WebdriverIO.Browser;
  programPerBlock((b) => {
    browser = b;
  });

  it('loads through the upload zone, enables export, and Löschen brings the zone back', async () => {
    await chooseFile(browser, BASE_INPUT, fixture('ws-base-245.csv'));
    await until(browser, 'the base run did not load', async () => (await text(browser, byTestId('base-count'))) === '245 Datenpunkte');
    expect(await count(browser, byTestId('base-upload'))).toBe(0);
    expect(await exportEnabled(browser)).toBe(true);
    expect(await count(browser, byTestId('empty-state'))).toBe(0);

    await settle(browser);
    const button = await style(browser, byTestId('export-button'), ['opacity', 'cursor']);
    expect(button).toEqual({ opacity: '1', cursor: 'pointer' });
    await browser.$(byTestId('export-button')).moveTo();
    await settle(browser);
    const hovered = await style(browser, byTestId('export-button'), ['background-color', 'transform']);
    expect(hovered['background-color']).toBe(rgb('#00B3CC'));
    expect(hovered.transform).toBe('matrix(1.02, 0, 0, 1.02, 0, 0)');

    await browser.$(`${byTestId('base-count-row')} button`).click();
    await until(browser, 'the upload zone did not return', async () => (await count(browser, byTestId('base-upload'))) === 1);
    expect(await exportEnabled(browser)).toBe(false);
    expect(await text(browser, `${byTestId('empty-state')} p`)).toBe('Lade eine CSV Datei in der Sidebar um zu starten.');
  });

  it('takes the same file again after it was cleared', async () => {
    await chooseFile(browser, BASE_INPUT, fixture('ws-base-245.csv'));
    await until(browser, 'the base run did not load twice', async () => (await count(browser, byTestId('base-count'))) === 1);
    await browser.$(`${byTestId('base-count-row')} button`).click();
    await until(browser, 'the upload zone did not return', async () => (await count(browser, byTestId('base-upload'))) === 1);
  });
});

describe('tuning runs', () => {
  let browser: WebdriverIO.Browser;
  let ids: string[];
  programPerBlock((b) => {
    browser = b;
  });

  it('adds runs named Tuning Run 1 to 6 with dots in palette order, the sixth like the first', async () => {
    await addTuningRuns(browser, 6);
    const cards = await tuningCards(browser);
    ids = cards.map((card) => card.id);
    expect(cards.map((card) => card.name)).toEqual([1, 2, 3, 4, 5, 6].map((n) => `Tuning Run ${n}`));
    expect(cards.map((card) => card.dot)).toEqual([...PALETTE, PALETTE[0]].map(rgb));
    expect(cards.every((card) => card.uploadZone && card.count === null)).toBe(true);
    expect(new Set(ids).size).toBe(6);
    // Not loaded runs have no chip, and nothing to export.
    expect(await chipLabels(browser)).toEqual(['Ori Leistung']);
    expect(await exportEnabled(browser)).toBe(false);
  });

  it('shows loaded runs as chips in list order and renames a chip at every keystroke', async () => {
    await loadTuning(browser, ids[2], 'ws-tuning-1.csv', '1 Pts');
    await loadTuning(browser, ids[0], 'ws-tuning-3.csv', '3 Pts');
    expect(await chipLabels(browser)).toEqual(['Ori Leistung', 'Tuning Run 1', 'Tuning Run 3']);
    expect(await exportEnabled(browser)).toBe(true);

    const name = `[data-run-id="${ids[0]}"] ${byTestId('tuning-name')}`;
    await browser.$(name).click();
    await browser.keys(['End', ' ', 'X']);
    expect(await chipLabels(browser)).toEqual(['Ori Leistung', 'Tuning Run 1 X', 'Tuning Run 3']);
    // Emptied, the field stays empty and the run goes on under an empty name.
    await retype(browser, name, '');
    expect(await fieldValue(browser, name)).toBe('');
    expect(await chipLabels(browser)).toEqual(['Ori Leistung', '', 'Tuning Run 3']);
    await type(browser, '  Stage 1 ');
    expect(await chipLabels(browser)).toEqual(['Ori Leistung', '  Stage 1 ', 'Tuning Run 3']);
  });

  it('Clear keeps the name and colour and removes the chip', async () => {
    await browser.$(`[data-run-id="${ids[0]}"] ${byTestId('tuning-count-row')} button`).click();
    await until(browser, 'the run was not cleared', async () => (await tuningCards(browser))[0].uploadZone);
    const first = (await tuningCards(browser))[0];
    expect(first).toEqual({ id: ids[0], name: '  Stage 1 ', dot: rgb(PALETTE[0]), count: null, uploadZone: true });
    expect(await chipLabels(browser)).toEqual(['Ori Leistung', 'Tuning Run 3']);
    // Its own file again, into the same card.
    await loadTuning(browser, ids[0], 'ws-tuning-3.csv', '3 Pts');
    expect(await chipLabels(browser)).toEqual(['Ori Leistung', '  Stage 1 ', 'Tuning Run 3']);
  });

  it('leaves the card as it was when the reader rejects the file', async () => {
    const before = await tuningCards(browser);
    // Only a card without a run has a zone to choose a file with.
    for (const id of [ids[1], ids[4]]) {
      await chooseFile(browser, tuningInput(id), fixture('ws-rejected.csv'));
      expect(await alertText(browser)).toBe(REJECTED);
      await acceptAlert(browser);
      expect(await tuningCards(browser)).toEqual(before);
    }
  });

  it('disables export again once every run is cleared', async () => {
    for (const id of [ids[0], ids[2]]) {
      await browser.$(`[data-run-id="${id}"] ${byTestId('tuning-count-row')} button`).click();
    }
    await until(browser, 'the runs were not cleared', async () => (await count(browser, byTestId('tuning-count'))) === 0);
    expect(await exportEnabled(browser)).toBe(false);
    expect(await chipLabels(browser)).toEqual(['Ori Leistung']);
    expect(await count(browser, byTestId('empty-state'))).toBe(1);
  });

  it('scrolls only the content area when the runs overflow it', async () => {
    await addTuningRuns(browser, 4);
    const fixed = ['sidebar-header', 'tab-row', 'export-button', 'chart-card'].map(byTestId);
    const before = await Promise.all(fixed.map((s) => rect(browser, s)));
    const scroll = await browser.execute(() => {
      const content = document.querySelector<HTMLElement>('[data-testid="sidebar-content"]')!;
      const overflowing = content.scrollHeight > content.clientHeight;
      content.scrollTop = content.scrollHeight;
      window.scrollTo(0, 10_000);
      document.scrollingElement!.scrollTop = 10_000;
      return {
        overflowing,
        contentScrolled: content.scrollTop > 0,
        windowScrolled: window.scrollY,
        documentHeight: document.documentElement.scrollHeight,
        bodyOverflow: getComputedStyle(document.body).overflow,
      };
    });
    expect(scroll).toEqual({ overflowing: true, contentScrolled: true, windowScrolled: 0, documentHeight: 800, bodyOverflow: 'hidden' });
    expect(await Promise.all(fixed.map((s) => rect(browser, s)))).toEqual(before);
    const content = await rect(browser, byTestId('sidebar-content'));
    const header = before[1];
    expect(content.y).toBe(header.y + header.height);
    expect(content.y + content.height).toBe((await rect(browser, '.sidebar__footer')).y);
    const bar = await style(browser, byTestId('sidebar-content'), ['overflow-y']);
    expect(bar['overflow-y']).toBe('auto');
  });
  it.each([
    // A name of everyday length is shown whole beside its chips; the chips that do not fit are cut at the panel's edge.
    ['Audi RS6 Avant Performance C8', true],
    // A name wider than the row pushes every chip out and is itself cut at the panel's edge.
    ['Ein sehr langer Fahrzeugname, der nicht in die Zeile passt', false],
  ])('keeps the header row on one line and shows the name %j whole', async (name, titleFits) => {
    const cards = await tuningCards(browser);
    for (const id of ids.slice(0, 4)) {
      if (cards.find((card) => card.id === id)?.count !== '3 Pts') await loadTuning(browser, id, 'ws-tuning-3.csv', '3 Pts');
    }
    await browser.$(byTestId('tab-settings')).click();
    await retype(browser, byTestId('vehicle-name-field'), name);
    const layout = await browser.execute(() => {
      const box = (e: Element) => e.getBoundingClientRect();
      const chips = [...document.querySelectorAll('[data-testid="legend-chip"]')].map(box);
      const titleElement = document.querySelector('[data-testid="chart-title"]')!;
      const title = box(titleElement);
      const panel = box(document.querySelector('[data-testid="chart-panel"]')!);
      const header = box(document.querySelector('[data-testid="chart-header"]')!);
      const card = box(document.querySelector('[data-testid="chart-card"]')!);
      // The element on screen just inside the panel's right edge, at the header's height.
      const atEdge = document.elementFromPoint(panel.right - 1, header.top + header.height / 2);
      return {
        chipTops: [...new Set(chips.map((c) => c.top))].length,
        titleHeight: title.height,
        titleWhole: titleElement.scrollWidth <= Math.ceil(title.width),
        titleFits: title.right <= panel.right,
        chipsPastEdge: chips[chips.length - 1].right > panel.right,
        cutAtPanelEdge: atEdge !== null && atEdge.closest('[data-testid="chart-panel"]') !== null,
        header: [header.height, header.width],
        card: [card.top, card.width, card.height],
        windowScrolls: document.documentElement.scrollWidth > window.innerWidth,
      };
    });
    expect(layout).toEqual({
      chipTops: 1,
      titleHeight: 32,
      titleWhole: true,
      titleFits,
      chipsPastEdge: true,
      cutAtPanelEdge: true,
      header: [38, 816],
      card: [102, 816, 666],
      windowScrolls: false,
    });
    await browser.$(byTestId('tab-dataRuns')).click();
  });
});

describe('settings', () => {
  let browser: WebdriverIO.Browser;
  const NAME = byTestId('vehicle-name-field');
  const WEIGHT = byTestId('weight-field');
  programPerBlock(async (b) => {
    browser = b;
    await browser.$(byTestId('tab-settings')).click();
    await browser.$(WEIGHT).waitForExist({ timeout: 10_000 });
  });

  it('shows the vehicle name and weight, and the title follows the name as typed', async () => {
    expect(await fieldValue(browser, NAME)).toBe('Mein Fahrzeug');
    expect(await fieldValue(browser, WEIGHT)).toBe('1500');
    expect(await browser.execute(() => document.querySelector<HTMLInputElement>('[data-testid="weight-field"]')!.step)).toBe('1');
    await retype(browser, NAME, ' Golf  R ');
    expect(await text(browser, byTestId('chart-title'))).toBe(' Golf  R  | Dyno Run');
  });

  it('reads the weight as a number: empty shows 0, 1e3 gives 1000', async () => {
    await retype(browser, WEIGHT, '');
    expect(await fieldValue(browser, WEIGHT)).toBe('0');
    // Typing goes on after the 0 that replaced the empty text.
    await browser.keys('5');
    expect(await fieldValue(browser, WEIGHT)).toBe('05');
    await retype(browser, WEIGHT, '1e3');
    // The half-typed "1e" is left alone.
    expect(await fieldValue(browser, WEIGHT)).toBe('1e3');
    await browser.$(byTestId('tab-dataRuns')).click();
    await browser.$(byTestId('tab-settings')).click();
    expect(await fieldValue(browser, WEIGHT)).toBe('1000');
    // Text that is still not a number when the field is left counts as 0.
    await retype(browser, WEIGHT, '1e');
    await browser.$(NAME).click();
    expect(await fieldValue(browser, WEIGHT)).toBe('0');
    await browser.$(byTestId('tab-dataRuns')).click();
    await browser.$(byTestId('tab-settings')).click();
    expect(await fieldValue(browser, WEIGHT)).toBe('0');
  });

  it('keeps both settings through a visit to Data Runs', async () => {
    await retype(browser, WEIGHT, '1234.5');
    await browser.$(byTestId('tab-dataRuns')).click();
    expect(await count(browser, NAME)).toBe(0);
    expect(await count(browser, byTestId('base-upload'))).toBe(1);
    await browser.$(byTestId('tab-settings')).click();
    expect(await fieldValue(browser, NAME)).toBe(' Golf  R ');
    expect(await fieldValue(browser, WEIGHT)).toBe('1234.5');
  });

  it('shows focus as a cyan border and a 1 px cyan ring', async () => {
    await browser.$(NAME).click();
    await settle(browser);
    const focused = await style(browser, NAME, ['border-top-color', 'box-shadow', 'outline-style', 'outline-color', 'outline-offset']);
    expect(focused['border-top-color']).toBe(rgb('#00E5FF'));
    expect(focused['box-shadow']).toBe(`${rgb('#00E5FF')} 0px 0px 0px 1px`);
    expect(rgba8(focused['outline-color'])[3]).toBe(0);
    expect(focused['outline-offset']).toBe('2px');
    const resting = await style(browser, WEIGHT, ['border-top-color', 'box-shadow', 'background-color']);
    expect(rgba8(resting['border-top-color'])).toEqual([255, 255, 255, 0x1a]);
    expect(resting['box-shadow']).toBe('none');
    expect(rgba8(resting['background-color'])).toEqual([0, 0, 0, 0x80]);
  });
});

describe('sample runs', () => {
  let browser: WebdriverIO.Browser;
  programPerBlock((b) => {
    browser = b;
  });
  const sample = (name: string) => new URL(`../../samples/${name}`, import.meta.url).pathname;

  it('loads the base run and the three tuning runs shipped in samples/', async () => {
    await chooseFile(browser, BASE_INPUT, sample('base-stock.csv'));
    await until(browser, 'the stock run did not load', async () => (await text(browser, byTestId('base-count'))) === '120 Datenpunkte');
    await addTuningRuns(browser, 3);
    const ids = (await tuningCards(browser)).map((card) => card.id);
    const expected: [string, string][] = [
      ['tuning-stage1.csv', '80 Pts'],
      ['tuning-stage2.csv', '60 Pts'],
      ['tuning-stage3.csv', '121 Pts'],
    ];
    for (const [i, [file, pts]] of expected.entries()) {
      await chooseFile(browser, tuningInput(ids[i]), sample(file));
      await until(browser, `${file} did not load`, async () => (await tuningCards(browser))[i].count === pts);
    }
    expect(await chipLabels(browser)).toEqual(['Ori Leistung', 'Tuning Run 1', 'Tuning Run 2', 'Tuning Run 3']);
    expect(await count(browser, byTestId('power-torque-chart'))).toBe(1);
  });
});
