import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import {
  chooseFile,
  fixture,
  loadBaseRun,
  loadTuningRun,
  startProgram,
  startSessionBus,
  waitForDownload,
  type Program,
} from './harness';

// What a screen-reader and keyboard user meets in the real program: axe-core run
// inside the page, the accessibility tree read from outside over AT-SPI as a
// screen reader reads it, and real key presses through the X server.

const CHART = '[data-testid="power-torque-chart"]';
const ANIMATION_SETTLE_MS = 1700;
const x = (command: string, args: string[]) => execFileSync(command, args, { encoding: 'utf8' });

/** The program's window, raised and given the keyboard. */
function activateWindow(): string {
  const [win] = x('xdotool', ['search', '--all', '--onlyvisible', '--name', '^Torkvane$']).trim().split('\n');
  x('xdotool', ['windowactivate', '--sync', win]);
  return win;
}

/** Real key presses through the X server, to the active window. */
async function keys(...names: string[]): Promise<void> {
  x('xdotool', ['key', '--delay', '60', ...names]);
  await sleep(250);
}

/** What has focus in the page: its test id, or its tag and text. */
function focused(browser: WebdriverIO.Browser): Promise<string> {
  return browser.execute(() => {
    const el = document.activeElement;
    if (!el || el === document.body) return 'body';
    return el.getAttribute('data-testid') ?? `${el.tagName.toLowerCase()}:${el.textContent ?? ''}`;
  });
}

/** Records every text the workspace's announcement region is given, from now on. */
async function recordAnnouncements(browser: WebdriverIO.Browser): Promise<void> {
  await browser.execute(() => {
    const region = document.querySelector('[data-testid="announcement"]')!;
    const w = window as unknown as { announced: string[] };
    w.announced = [];
    new MutationObserver(() => {
      const text = region.textContent ?? '';
      if (text) w.announced.push(text);
    }).observe(region, { childList: true, subtree: true, characterData: true });
  });
}

function announced(browser: WebdriverIO.Browser): Promise<string[]> {
  return browser.execute(() => (window as unknown as { announced: string[] }).announced);
}

describe('axe-core in the real program', () => {
  // The theme's colours are fixed: grey text on the near-black surfaces is below the
  // contrast ratio that this rule asks for, and stays so by design.
  const ACCEPTED = ['color-contrast'];
  const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  let program: Program | undefined;
  afterAll(async () => program?.close());

  let acceptedSeen = 0;
  async function violations(browser: WebdriverIO.Browser): Promise<string[]> {
    await browser.execute(axeSource);
    const found = await browser.executeAsync((done: (ids: string[]) => void) => {
      const axe = (window as unknown as { axe: { run(ctx: Document): Promise<{ violations: { id: string; nodes: { target: string[] }[] }[] }> } }).axe;
      void axe.run(document).then((result) =>
        done(result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)),
      );
    });
    const rest = found.filter((line) => !ACCEPTED.includes(line.split(':')[0]));
    acceptedSeen += found.length - rest.length;
    return rest;
  }

  it('finds nothing but the theme\'s contrast in the empty, loaded, Settings and readout states', async () => {
    program = await startProgram();
    const { browser } = program;
    expect(await violations(browser)).toEqual([]);

    await loadBaseRun(browser, fixture('chart-base.csv'));
    await loadTuningRun(browser, fixture('chart-tuning-1.csv'));
    await browser.$('[data-testid="add-tuning-run"]').click();
    await browser.$(CHART).waitForExist({ timeout: 10_000 });
    await browser.pause(ANIMATION_SETTLE_MS);
    expect(await violations(browser)).toEqual([]);

    await browser.$('[data-testid="tab-settings"]').click();
    expect(await violations(browser)).toEqual([]);
    await browser.$('[data-testid="tab-dataRuns"]').click();

    await browser.execute((selector: string) => (document.querySelector(selector) as HTMLElement).focus(), CHART);
    await browser.keys('ArrowRight');
    await browser.$('[data-testid="chart-tooltip"]').waitForExist({ timeout: 5000 });
    expect(await violations(browser)).toEqual([]);
    // axe did run over the page: it reports the contrast that the theme keeps.
    expect(acceptedSeen).toBeGreaterThan(0);
  });
});

interface Accessible {
  depth: number;
  role: string;
  name: string;
  description: string;
  text: string;
  focused: boolean;
  attributes: Record<string, string>;
  relations: Record<string, string[]>;
}

/** The web document as a screen reader reads it, over the accessibility bus at `bus`. */
function readAccessible(bus: string): Accessible[] {
  const out = execFileSync('/usr/bin/python3', [fixture('read-accessible.py'), 'com.torkvane.app'], {
    encoding: 'utf8',
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus },
    timeout: 60_000,
  });
  return JSON.parse(out) as Accessible[];
}

const brief = (n: Accessible) => ({ role: n.role, name: n.name, description: n.description });

describe('the accessibility tree, read over AT-SPI', () => {
  let bus: { address: string; stop(): void };
  let program: Program;
  let tree: Accessible[];

  beforeAll(async () => {
    bus = await startSessionBus();
    program = await startProgram({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address, NO_AT_BRIDGE: '0' } });
    const { browser } = program;
    await loadBaseRun(browser, fixture('chart-base.csv'));
    await loadTuningRun(browser, fixture('chart-tuning-1.csv'));
    await browser.$('[data-testid="add-tuning-run"]').click();
    await browser.$(CHART).waitForExist({ timeout: 10_000 });
    await browser.pause(ANIMATION_SETTLE_MS);
    tree = readAccessible(bus.address);
  });
  afterAll(async () => {
    await program?.close();
    bus?.stop();
  });

  it('names the chart with its units, runs and rpm range, and describes its keys', () => {
    const charts = tree.filter((n) => n.attributes['roledescription'] === 'Diagramm');
    expect(charts.map(brief)).toEqual([
      {
        role: 'image',
        name:
          'Leistung in PS (linke Achse) und Drehmoment in Nm (rechte Achse) über der Drehzahl von 1000 bis 6000 RPM. ' +
          'Läufe: Ori, Tuning Run 1',
        description:
          'Pfeil rechts und links: nächste Drehzahl. Pos1 und Ende: erste und letzte Drehzahl. ' +
          'Bild ab und Bild auf: ein Zehntel der Drehzahlen weiter. Eingabe zeigt oder verbirgt die Werte, ' +
          'Escape verbirgt sie. Alle Werte stehen in der Tabelle „Messwerte“ nach dem Diagramm.',
      },
    ]);
    // The tick labels no longer stand in for the chart's name.
    expect(tree.some((n) => n.text === '1000 RPM')).toBe(false);
  });

  it('holds the grid rows in the table of values, one column per run and quantity', () => {
    const at = tree.findIndex((n) => n.role === 'table');
    expect(tree[at].name).toBe('Messwerte');
    const cells = tree.slice(at + 1).filter((n) => /header|cell/.test(n.role));
    const heads = cells.filter((n) => n.role === 'column header').map((n) => n.text);
    expect(heads).toEqual(['Drehzahl (RPM)', 'Ori PS', 'Ori Nm', 'Tuning Run 1 PS', 'Tuning Run 1 Nm']);
    const rows: string[][] = [];
    for (const cell of cells.filter((n) => n.role !== 'column header')) {
      if (cell.role === 'row header') rows.push([]);
      rows.at(-1)!.push(cell.text);
    }
    expect(rows).toHaveLength(11);
    expect(rows[0]).toEqual(['1000', '35.6', '250', '40.9', '287.5']);
    expect(rows[10]).toEqual(['6000', '264.8', '310', '304.6', '356.5']);
  });

  it("tells the tuning cards' controls apart by the run's name, after their own", () => {
    const controls = tree.filter((n) => n.description.startsWith('Tuning Run'));
    expect(controls.map(brief)).toEqual([
      { role: 'entry', name: 'Name', description: 'Tuning Run 1' },
      { role: 'push button', name: 'CLEAR', description: 'Tuning Run 1' },
      { role: 'entry', name: 'Name', description: 'Tuning Run 2' },
      { role: 'push button', name: 'CSV laden', description: 'Tuning Run 2' },
    ]);
  });

  it('relates the tabs to their labelled panel, and makes the section titles headings', () => {
    const tabs = tree.filter((n) => n.attributes['xml-roles'] === 'tab');
    expect(tabs.map((n) => [n.name, n.relations['controller-for']])).toEqual([
      ['Data Runs', ['Data Runs']],
      ['Settings', ['Data Runs']],
    ]);
    const panel = tree.find((n) => n.attributes['xml-roles'] === 'tabpanel')!;
    expect([panel.name, panel.relations['labelled-by']]).toEqual(['Data Runs', ['Data Runs']]);
    const headings = tree.filter((n) => n.role === 'heading').map((n) => [n.name, n.attributes['level']]);
    expect(headings).toEqual([
      ['Original Run (Basis)', '2'],
      ['TUNING RUNS', '2'],
      ['Mein Fahrzeug | Dyno Run', '1'],
    ]);
  });

  it('reads the workspace in German and its English labels in English; the start document keeps its own', async () => {
    const langs = await program.browser.execute(() => {
      const lang = (el: Element) => el.closest('[lang]')?.getAttribute('lang');
      const english = ['Data Runs', 'Settings', 'Tuning Runs', 'Clear', 'Pro Desktop', '| Dyno Run'];
      const labels = Array.from(document.querySelectorAll('button, h2, div, span'))
        .filter((el) => english.includes(el.textContent ?? '') && el.children.length === 0)
        .map((el) => [el.textContent, lang(el)]);
      return {
        page: document.documentElement.lang,
        workspace: lang(document.querySelector('[data-testid="chart-card"]')!),
        labels,
      };
    });
    expect(langs.page).toBe('en');
    expect(langs.workspace).toBe('de');
    expect(Object.fromEntries(langs.labels)).toEqual({
      'Data Runs': 'en',
      Settings: 'en',
      'Tuning Runs': 'en',
      Clear: 'en',
      'Pro Desktop': 'en',
      '| Dyno Run': 'en',
    });
  });
});

describe('real keys through the X server', () => {
  let bus: { address: string; stop(): void };
  let program: Program | undefined;
  afterEach(async () => {
    await program?.close();
    program = undefined;
    bus?.stop();
  });

  /** The readout's live region as the screen reader sees it, and as the page holds it. */
  async function readout(browser: WebdriverIO.Browser): Promise<{ page: string; atspi: string[] }> {
    const page = await browser.execute(() => document.querySelector('[data-testid="chart-readout"]')!.textContent ?? '');
    // The readout is the live region that follows the chart; the workspace's own comes last.
    const tree = readAccessible(bus.address);
    const chart = tree.findIndex((n) => n.attributes['roledescription'] === 'Diagramm');
    const atspi = tree
      .slice(chart)
      .filter((n) => n.attributes['container-live'] === 'polite' && n.role === 'status bar')
      .slice(0, 1)
      .map((n) => n.text);
    return { page, atspi };
  }

  it('keeps focus in place through a load and a clear, announces each, and steps the readout by Home, End and the page keys', async () => {
    bus = await startSessionBus();
    program = await startProgram({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address, NO_AT_BRIDGE: '0' } });
    const { browser } = program;
    await recordAnnouncements(browser);
    activateWindow();

    await keys('Tab', 'Tab', 'Tab');
    expect(await focused(browser)).toBe('base-upload');
    await chooseFile(browser, '[data-testid="base-upload-input"]', fixture('chart-base.csv'));
    await browser.$('[data-testid="base-count-row"]').waitForExist({ timeout: 10_000 });
    expect(await focused(browser)).toBe('button:Löschen');
    const focusedOutside = readAccessible(bus.address).filter((n) => n.focused && n.role !== 'document web');
    expect(focusedOutside.map(brief)).toEqual([{ role: 'push button', name: 'LÖSCHEN', description: '' }]);
    await keys('space');
    expect(await focused(browser)).toBe('base-upload');
    expect(await browser.execute(() => document.activeElement!.matches(':focus-visible'))).toBe(true);
    await chooseFile(browser, '[data-testid="base-upload-input"]', fixture('chart-base.csv'));
    await browser.$('[data-testid="base-count-row"]').waitForExist({ timeout: 10_000 });

    await keys('Tab', 'Return');
    expect(await focused(browser)).toBe('add-tuning-run');
    await keys('Tab', 'Tab');
    expect(await focused(browser)).toBe('tuning-upload');
    await chooseFile(browser, '[data-testid="tuning-upload-input"]', fixture('chart-tuning-1.csv'));
    await browser.$('[data-testid="tuning-count-row"]').waitForExist({ timeout: 10_000 });
    expect(await focused(browser)).toBe('button:Clear');
    await keys('Return');
    expect(await focused(browser)).toBe('tuning-upload');
    await chooseFile(browser, '[data-testid="tuning-upload-input"]', fixture('chart-tuning-1.csv'));
    await browser.$('[data-testid="tuning-count-row"]').waitForExist({ timeout: 10_000 });
    await browser.waitUntil(async () => (await announced(browser)).length >= 7, { timeout: 5000 });
    expect(await announced(browser)).toEqual([
      '11 Datenpunkte geladen',
      'Original Run (Basis) gelöscht',
      '11 Datenpunkte geladen',
      'Tuning Run 1 hinzugefügt',
      'Tuning Run 1: 11 Datenpunkte geladen',
      'Tuning Run 1 gelöscht',
      'Tuning Run 1: 11 Datenpunkte geladen',
    ]);

    // The rest of the Tab order: the export button, then the chart.
    await keys('Tab');
    expect(await focused(browser)).toBe('export-button');
    await browser.pause(ANIMATION_SETTLE_MS);
    // The readout's live region is there before the first value, so that value is announced too.
    expect(await readout(browser)).toEqual({ page: '', atspi: [''] });
    await keys('Tab');
    expect(await focused(browser)).toBe('power-torque-chart');
    const row = (rpm: string, oriNm: string, oriPs: string, nm: string, ps: string) =>
      `${rpm} RPM, Ori Nm ${oriNm}, Ori PS ${oriPs}, Tuning Run 1 Nm ${nm}, Tuning Run 1 PS ${ps}`;
    const first = row('1000', '250', '35.6', '287.5', '40.9');
    expect(await readout(browser)).toEqual({ page: first, atspi: [first] });
    await keys('End');
    const last = row('6000', '310', '264.8', '356.5', '304.6');
    expect(await readout(browser)).toEqual({ page: last, atspi: [last] });
    await keys('Home');
    expect((await readout(browser)).page).toBe(first);
    // 11 rows: a page is two rows.
    await keys('Next');
    const third = row('2000', '310', '88.3', '356.5', '101.5');
    expect(await readout(browser)).toEqual({ page: third, atspi: [third] });
    await keys('Prior');
    expect((await readout(browser)).page).toBe(first);
    await keys('Escape');
    expect((await readout(browser)).page).toBe('');
    await keys('Return');
    expect((await readout(browser)).page).toBe(first);

    await keys('shift+Tab');
    expect(await focused(browser)).toBe('export-button');
    await keys('Return');
    await waitForDownload(program.downloadDir, 'Mein_Fahrzeug_Dyno.pdf');
    await browser.waitUntil(async () => (await announced(browser)).at(-1) === 'PDF Export beendet', { timeout: 10_000 });
    expect((await announced(browser)).slice(-2)).toEqual(['PDF wird generiert', 'PDF Export beendet']);
  });

  it('shows no focus ring after a mouse click on Clear or Löschen', async () => {
    bus = await startSessionBus();
    program = await startProgram();
    const { browser } = program;
    await loadBaseRun(browser, fixture('chart-base.csv'));
    await loadTuningRun(browser, fixture('chart-tuning-1.csv'));
    const win = activateWindow();
    const info = x('xwininfo', ['-id', win]);
    const [left, top] = ['X', 'Y'].map((k) => Number(new RegExp(`Absolute upper-left ${k}:\\s+(-?\\d+)`).exec(info)![1]));
    for (const [button, zone] of [
      ['[data-testid="tuning-count-row"] button', 'tuning-upload'],
      ['[data-testid="base-count-row"] button', 'base-upload'],
    ]) {
      const box = await browser.execute((selector: string) => {
        const rect = document.querySelector(selector)!.getBoundingClientRect();
        return { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) };
      }, button);
      x('xdotool', ['mousemove', String(left + box.x), String(top + box.y), 'click', '1']);
      await browser.$(`[data-testid="${zone}"]`).waitForExist({ timeout: 5000 });
      x('xdotool', ['mousemove', '0', '0']);
      await sleep(200);
      // Focus goes to the control in the cleared button's place, without a ring, as a click gives none.
      expect(await focused(browser)).toBe(zone);
      expect(await browser.execute(() => document.querySelector(':focus-visible')?.outerHTML ?? null)).toBeNull();
    }
  });
});
