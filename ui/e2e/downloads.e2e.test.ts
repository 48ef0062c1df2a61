/// <reference lib="dom" />
// Where a report goes, as the user meets it: real double clicks on the export
// button, busy download folders, odd entries in them, long names, and the
// notice that tells the user where each file went.

import { execFileSync, spawn } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixture, loadBaseRun, startProgram, startSessionBus, waitForDownload, type Program } from './harness';

const EXPORT_BUTTON = '[data-testid="export-button"]';
const REPORT = 'Mein_Fahrzeug_Dyno.pdf';

const x = (command: string, args: string[]) => execFileSync(command, args, { encoding: 'utf8' });

function listing(dir: string): string[] {
  return existsSync(dir) ? readdirSync(dir).sort() : [];
}

/** Finished reports in `dir`: our own partial files are hidden and do not count. */
function reports(dir: string): string[] {
  return listing(dir).filter((name) => !name.startsWith('.'));
}

async function waitForIdleButton(browser: WebdriverIO.Browser): Promise<void> {
  await browser.waitUntil(
    () => browser.execute((s: string) => !document.querySelector<HTMLButtonElement>(s)!.disabled, EXPORT_BUTTON),
    { timeout: 60_000, interval: 50, timeoutMsg: 'the export button did not become enabled' },
  );
}

/** Waits until `dir` holds `count` reports and none is still being written. */
async function waitForReports(dir: string, count: number, timeoutMs = 60_000): Promise<string[]> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const all = listing(dir);
    const done = all.filter((name) => !name.startsWith('.'));
    if (done.length >= count && !all.some((name) => name.startsWith('.'))) {
      // Each file must have settled too.
      await Promise.all(done.map((name) => waitForDownload(dir, name)));
      return done;
    }
    await sleep(100);
  }
  throw new Error(`expected ${count} reports in ${dir}, found ${listing(dir).join(', ')}`);
}

function qpdfCheck(path: string): void {
  execFileSync('qpdf', ['--check', path], { stdio: 'pipe' });
}

async function setVehicleName(browser: WebdriverIO.Browser, name: string): Promise<void> {
  await (await browser.$('[data-testid="tab-settings"]')).click();
  await browser.execute((value: string) => {
    const field = document.querySelector<HTMLInputElement>('[data-testid="vehicle-name-field"]')!;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, value);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }, name);
  await (await browser.$('[data-testid="tab-dataRuns"]')).click();
}

/** The inside of the (only) program window on the screen. */
function windowOnScreen(): { x: number; y: number; width: number; height: number } {
  const window = x('xdotool', ['search', '--onlyvisible', '--name', '^Torkvane$']).trim().split('\n')[0];
  const info = x('xwininfo', ['-id', window]);
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'), height: field('Height') };
}

/** The export button's middle on the screen, for real X input. */
async function buttonOnScreen(browser: WebdriverIO.Browser): Promise<[number, number]> {
  const window = windowOnScreen();
  const box = await browser.execute((s: string) => document.querySelector(s)!.getBoundingClientRect().toJSON(), EXPORT_BUTTON);
  return [window.x + Math.round(box.x + box.width / 2), window.y + Math.round(box.y + box.height / 2)];
}

const PAD = '%PAD\n';

/**
 * A whole PDF whose page says `marker`, padded by a comment of `padBytes` bytes
 * so that writing it takes a moment; the padding is written as PAD, for the
 * page to expand with `expandPad`.
 */
function paddedPdf(marker: string, padBytes: number): { sent: string; full: string } {
  const stream = `BT /F1 12 Tf 72 720 Td (${marker}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  const pad = `%${'x'.repeat(padBytes - 2)}\n`;
  let body = `%PDF-1.4\n${pad}`;
  const offsets = objects.map((object, i) => {
    const at = body.length;
    body += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const at of offsets) body += `${String(at).padStart(10, '0')} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return { sent: body.replace(pad, PAD), full: body };
}

/** Hands every file of `files` to the download in one turn of the page, as the export does. */
function downloadAtOnce(browser: WebdriverIO.Browser, name: string, files: string[], padBytes: number): Promise<void> {
  return browser.execute(
    (fileName: string, sent: string[], pad: string, padBytes: number) => {
      const bodies = sent.map((body) => body.replace(pad, `%${'x'.repeat(padBytes - 2)}\n`));
      // Workaround: in WebKitGTK a new download link clicked in a frame cancels
      // the one before it while that is still pending, so each download starts
      // in a frame of its own. One frame will do once WebKit keeps them all.
      for (const body of bodies) {
        const frame = document.createElement('iframe');
        frame.style.display = 'none';
        document.body.append(frame);
        const link = frame.contentDocument!.createElement('a');
        link.href = URL.createObjectURL(new Blob([body], { type: 'application/pdf' }));
        link.download = fileName;
        frame.contentDocument!.body.append(link);
        link.click();
      }
    },
    name,
    files,
    PAD,
    padBytes,
  );
}

/**
 * GTK's double-click time in the test's X session, set in its settings.ini: two presses of
 * one button closer together than this make one double click, and the second comes with
 * click count (`detail`) 2.
 */
const DOUBLE_CLICK_MS = 400;

/** Now on the X server's clock, which is the system's monotonic clock in ms. */
const xNow = () => Number(process.hrtime.bigint() / 1_000_000n);
/** From when on the desktop counts a new press into no earlier click sequence. */
let clicksOverAt = 0;

/**
 * Real clicks where the pointer is (`xdotool click` with `args`; none: only the wait), once the
 * clicks before are over: GTK makes a press a triple click up to twice the double-click time after a double
 * click's first press, and a double click up to the double-click time after a press.
 */
async function realClicks(...args: string[]): Promise<void> {
  if (xNow() < clicksOverAt) await sleep(clicksOverAt - xNow());
  if (args.length) x('xdotool', ['click', ...args]);
  clicksOverAt = xNow() + 2 * DOUBLE_CLICK_MS;
}

/** One event on the export button as the page saw it, on the page's clock. */
interface ButtonEvent {
  type: 'pointerdown' | 'pointerup' | 'click';
  /** The event's `timeStamp`: when the press or release was made. */
  timeStamp: number;
  /** The click count: 2 for the second click of a double click, 0 for a key. */
  detail: number;
  /** When the page dispatched it, which can be well after it was made. */
  dispatchedAt: number;
  disabled: boolean;
}

/** What the page saw from one action on the button: its events and the exports they started. */
interface ButtonRecord {
  events: ButtonEvent[];
  /** Each export's start and end, from the export's own measures. */
  exports: { start: number; end: number }[];
  /** Reports saved into the download folder. */
  saved: number;
}

type Logged = { buttonEvents: ButtonEvent[] };

/**
 * Has the page write down every press, release and click on the export button from now on.
 * A disabled button gets no click, but presses and releases all the same.
 */
async function watchButton(browser: WebdriverIO.Browser): Promise<void> {
  await browser.execute((s: string) => {
    const log: ButtonEvent[] = [];
    Object.assign(window, { buttonEvents: log });
    for (const type of ['pointerdown', 'pointerup', 'click'] as const) {
      // In the capture phase, before the button's own handler.
      document.addEventListener(
        type,
        (event) => {
          const button = (event.target as Element).closest<HTMLButtonElement>(s);
          if (!button) return;
          const { timeStamp, detail } = event as MouseEvent;
          log.push({ type, timeStamp, detail, dispatchedAt: performance.now(), disabled: button.disabled });
        },
        true,
      );
    }
  }, EXPORT_BUTTON);
}

/**
 * Does `act` on the export button and waits until the page has dispatched `count` events of
 * `last` type, drawn what they started and finished every export, and every report exported
 * is saved: what the page saw of it.
 */
async function recordOnButton(
  program: Program,
  [count, last]: [number, ButtonEvent['type']],
  act: () => void | Promise<void>,
): Promise<ButtonRecord> {
  const { browser, downloadDir } = program;
  const before = reports(downloadDir).length;
  const exportsBefore = await browser.execute(() => {
    (window as unknown as Logged).buttonEvents.length = 0;
    return performance.getEntriesByName('export:paint').length;
  });
  await act();
  await browser.waitUntil(
    () =>
      browser.execute(
        (n: number, type: string) => (window as unknown as Logged).buttonEvents.filter((e) => e.type === type).length >= n,
        count,
        last,
      ),
    { timeout: 60_000, interval: 20, timeoutMsg: `the page saw fewer than ${count} ${last} on the button` },
  );
  // A release and its click are dispatched in one task; an export the click started is on
  // the button by the next frame.
  await browser.executeAsync((done: () => void) => requestAnimationFrame(() => setTimeout(done, 0)));
  await waitForIdleButton(browser);
  const seen = await browser.execute((from: number) => {
    const ends = performance.getEntriesByName('export:handover').slice(from);
    return {
      events: (window as unknown as Logged).buttonEvents.slice(),
      exports: performance
        .getEntriesByName('export:paint')
        .slice(from)
        .map((paint, i) => ({ start: paint.startTime, end: ends[i] ? ends[i].startTime + ends[i].duration : Number.NaN })),
    };
  }, exportsBefore);
  const saved = (await waitForReports(downloadDir, before + seen.exports.length)).length - before;
  return { ...seen, saved };
}

/** The presses of a record, or its clicks when it has none (keys). */
function presses(record: ButtonRecord): ButtonEvent[] {
  const down = record.events.filter((e) => e.type === 'pointerdown');
  return down.length ? down : record.events.filter((e) => e.type === 'click');
}

/** A record in one line, its times in ms from its first event. */
function describeRecord({ events, exports, saved }: ButtonRecord): string {
  const origin = events[0]?.timeStamp ?? 0;
  const t = (time: number) => (time - origin).toFixed(1);
  const shownEvents = events.map(
    (e) => `${e.type} ${t(e.timeStamp)} detail ${e.detail} dispatched ${t(e.dispatchedAt)}${e.disabled ? ' (disabled)' : ''}`,
  );
  const shownExports = exports.map((e) => `export ${t(e.start)} to ${t(e.end)}`);
  return [`page time ${origin.toFixed(1)}`, ...shownEvents, ...shownExports, `${saved} saved`].join('; ');
}

describe('real clicks and keys on the export button', () => {
  let program: Program;
  const config = mkdtempSync(join(tmpdir(), 'torkvane-clicks-gtk-'));
  beforeAll(async () => {
    mkdirSync(join(config, 'gtk-3.0'));
    writeFileSync(join(config, 'gtk-3.0', 'settings.ini'), `[Settings]\ngtk-double-click-time=${DOUBLE_CLICK_MS}\n`);
    program = await startProgram({ env: { XDG_CONFIG_HOME: config } });
    await loadBaseRun(program.browser, fixture('export-base.csv'));
    await waitForIdleButton(program.browser);
    await watchButton(program.browser);
  });
  afterAll(async () => {
    await program?.close();
    rmSync(config, { recursive: true, force: true });
  });

  it('saves exactly one report for each double click, the first while the engines load', async () => {
    const { browser } = program;
    const [bx, by] = await buttonOnScreen(browser);
    x('xdotool', ['mousemove', String(bx), String(by)]);
    const history: string[] = [];
    for (const delay of [80, 120, 160, 200, 250, 300, 350]) {
      for (let attempt = 1; ; attempt++) {
        const record = await recordOnButton(program, [2, 'pointerup'], () =>
          realClicks('--repeat', '2', '--delay', String(delay), '1'),
        );
        const [first, second] = presses(record);
        const apart = second.timeStamp - first.timeStamp;
        const line = `double click at ${delay} ms, attempt ${attempt}: ${describeRecord(record)}`;
        // xdotool itself held up between its clicks: the desktop rightly took them for two.
        if (second.detail === 1 && apart > DOUBLE_CLICK_MS && attempt < 3) {
          history.push(`${line} -- not one double click (presses ${apart.toFixed(1)} ms apart), tried again`);
          console.log(history.at(-1));
          continue;
        }
        history.push(line);
        const report = history.join('\n');
        expect(presses(record).map((e) => e.detail), report).toEqual([1, 2]);
        expect(record.exports, report).toHaveLength(1);
        expect(record.saved, report).toBe(1);
        break;
      }
    }
  });

  it('saves two reports for two single clicks further apart than a double click, the second after the export', async () => {
    const { browser, downloadDir } = program;
    rmSync(downloadDir, { recursive: true, force: true });
    const [bx, by] = await buttonOnScreen(browser);
    x('xdotool', ['mousemove', String(bx), String(by)]);
    let firstSentAt = 0;
    const first = await recordOnButton(program, [1, 'pointerup'], async () => {
      await realClicks();
      firstSentAt = xNow();
      x('xdotool', ['click', '1']);
    });
    // The export is over, and the second click comes 600 ms after the first at the least.
    const second = await recordOnButton(program, [1, 'pointerup'], async () => {
      await sleep(Math.max(0, firstSentAt + 600 - xNow()));
      x('xdotool', ['click', '1']);
    });
    const report = `${describeRecord(first)}\n${describeRecord(second)}`;
    expect([first, second].flatMap((r) => r.events.filter((e) => e.type === 'click').map((e) => e.detail)), report).toEqual([1, 1]);
    expect([first.exports.length, second.exports.length], report).toEqual([1, 1]);
    expect(reports(downloadDir), report).toEqual(['Mein_Fahrzeug_Dyno (1).pdf', REPORT]);
  });

  it('saves one report for Enter or Space on the focused button', async () => {
    const { browser } = program;
    x('xdotool', ['mousemove', '0', '0']);
    const window = x('xdotool', ['search', '--all', '--onlyvisible', '--name', '^Torkvane$']).trim().split('\n')[0];
    x('xdotool', ['windowactivate', '--sync', window]);
    for (const key of ['Return', 'space']) {
      await browser.execute((s: string) => document.querySelector<HTMLButtonElement>(s)!.focus(), EXPORT_BUTTON);
      const record = await recordOnButton(program, [1, 'click'], () => {
        x('xdotool', ['key', key]);
      });
      const report = `${key}: ${describeRecord(record)}`;
      expect(presses(record).map((e) => e.detail), report).toEqual([0]);
      expect(record.exports, report).toHaveLength(1);
      expect(record.saved, report).toBe(1);
    }
  });
});

describe('the download folder', () => {
  let program: Program;
  const outside = mkdtempSync(join(tmpdir(), 'torkvane-outside-'));

  beforeAll(async () => {
    program = await startProgram();
    await loadBaseRun(program.browser, fixture('export-base.csv'));
    await waitForIdleButton(program.browser);
  });
  afterAll(async () => {
    await program?.close();
    rmSync(outside, { recursive: true, force: true });
  });

  async function exportOnce(): Promise<void> {
    await waitForIdleButton(program.browser);
    await program.browser.execute((s: string) => document.querySelector<HTMLButtonElement>(s)!.click(), EXPORT_BUTTON);
  }

  it('never writes through, into or over an entry named like the report', async () => {
    const { downloadDir } = program;
    const existing = join(outside, 'existing.pdf');
    const missing = join(outside, 'missing.pdf');
    const cases: { state: string; make(path: string): void; unchanged(path: string): void }[] = [
      {
        state: 'a dangling symlink',
        make: (path) => symlinkSync(missing, path),
        unchanged: (path) => {
          expect(readlinkSync(path)).toBe(missing);
          expect(existsSync(missing)).toBe(false);
        },
      },
      {
        state: 'a symlink to an existing file',
        make: (path) => {
          writeFileSync(existing, 'keep me');
          symlinkSync(existing, path);
        },
        unchanged: (path) => {
          expect(readlinkSync(path)).toBe(existing);
          expect(readFileSync(existing, 'utf8')).toBe('keep me');
        },
      },
      {
        state: 'a directory',
        make: (path) => mkdirSync(path),
        unchanged: (path) => {
          expect(lstatSync(path).isDirectory()).toBe(true);
          expect(readdirSync(path)).toEqual([]);
        },
      },
      {
        state: 'a read-only file',
        make: (path) => {
          writeFileSync(path, 'read only');
          chmodSync(path, 0o444);
        },
        unchanged: (path) => expect(readFileSync(path, 'utf8')).toBe('read only'),
      },
    ];
    for (const c of cases) {
      rmSync(downloadDir, { recursive: true, force: true });
      rmSync(existing, { force: true });
      mkdirSync(downloadDir, { recursive: true });
      const entry = join(downloadDir, REPORT);
      c.make(entry);
      await exportOnce();
      const saved = await waitForDownload(downloadDir, 'Mein_Fahrzeug_Dyno (1).pdf');
      expect(listing(downloadDir), c.state).toEqual(['Mein_Fahrzeug_Dyno (1).pdf', REPORT]);
      qpdfCheck(saved);
      c.unchanged(entry);
      expect(listing(outside).filter((name) => name !== 'existing.pdf'), c.state).toEqual([]);
    }
  });

  it('cuts a long vehicle name to a name the file system takes, keeping its ending', async () => {
    const { browser, downloadDir } = program;
    const cases = [
      { vehicle: 'A'.repeat(300), expected: `${'A'.repeat(246)}_Dyno.pdf` },
      { vehicle: `Käfer ${'ä'.repeat(200)}`, expected: `Käfer_${'ä'.repeat(119)}_Dyno.pdf` },
    ];
    for (const c of cases) {
      rmSync(downloadDir, { recursive: true, force: true });
      await setVehicleName(browser, c.vehicle);
      await exportOnce();
      const path = await waitForDownload(downloadDir, c.expected);
      expect(Buffer.byteLength(c.expected)).toBeLessThanOrEqual(255);
      qpdfCheck(path);
      await waitForIdleButton(browser);
    }
    await setVehicleName(browser, 'Mein Fahrzeug');
  });
});

describe('downloads at the same moment', () => {
  let first: Program;
  let second: Program;
  beforeAll(async () => {
    first = await startProgram();
    // The second copy saves into the first one's download folder.
    second = await startProgram({ env: { HOME: first.home } });
    for (const program of [first, second]) {
      await loadBaseRun(program.browser, fixture('export-base.csv'));
      await waitForIdleButton(program.browser);
    }
  });
  afterAll(async () => {
    await second?.close();
    await first?.close();
  });

  it('keeps every report whole from two exports and two program copies', async () => {
    const dir = first.downloadDir;
    const press = (program: Program) =>
      program.browser.execute((s: string) => document.querySelector<HTMLButtonElement>(s)!.click(), EXPORT_BUTTON);
    // Two program copies export at once, and each again as soon as it can.
    await Promise.all([press(first), press(second)]);
    await Promise.all([waitForIdleButton(first.browser), waitForIdleButton(second.browser)]);
    await Promise.all([press(first), press(second)]);
    const exported = await waitForReports(dir, 4);
    expect(exported).toEqual([...[1, 2, 3].map((n) => `Mein_Fahrzeug_Dyno (${n}).pdf`), REPORT]);
    for (const name of exported) qpdfCheck(join(dir, name));

    // Six downloads of one name at the same moment: three from each copy.
    const markers = ['a', 'b', 'c', 'd', 'e', 'f'].map((letter) => `marker-${letter}`);
    const padBytes = 4 << 20;
    const pdfs = markers.map((marker) => paddedPdf(marker, padBytes));
    const sent = pdfs.map((pdf) => pdf.sent);
    await Promise.all([
      downloadAtOnce(first.browser, 'Same.pdf', sent.slice(0, 3), padBytes),
      downloadAtOnce(second.browser, 'Same.pdf', sent.slice(3), padBytes),
    ]);
    const bodies = pdfs.map((pdf) => pdf.full);
    const all = await waitForReports(dir, 10);
    const same = all.filter((name) => name.startsWith('Same'));
    expect(same).toHaveLength(6);
    const found = same.map((name) => {
      const path = join(dir, name);
      qpdfCheck(path);
      return readFileSync(path, 'latin1');
    });
    expect(found.sort()).toEqual(bodies.sort());
  });
});

interface NoticeText {
  title: string;
  texts: string[];
  /** Screen boxes: x, y, width, height. */
  box: number[];
  buttons: Record<string, number[]>;
}

/** The real pointer to the middle of a screen box. */
function pointTo([left, top, width, height]: number[]): void {
  x('xdotool', ['mousemove', String(left + Math.round(width / 2)), String(top + Math.round(height / 2))]);
}

/** A real click in the middle of a screen box. */
function clickOn(box: number[]): void {
  pointTo(box);
  x('xdotool', ['click', '1']);
}

function readNotices(bus: string): NoticeText[] {
  const out = execFileSync('/usr/bin/python3', [fixture('read-notices.py'), 'com.torkvane.app'], {
    encoding: 'utf8',
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus },
    timeout: 20_000,
  });
  return JSON.parse(out) as NoticeText[];
}

async function waitForNotices(bus: string, count: number): Promise<NoticeText[]> {
  let notices: NoticeText[] = [];
  for (let attempt = 0; attempt < 100; attempt++) {
    notices = readNotices(bus);
    if (notices.length >= count) return notices;
    await sleep(200);
  }
  throw new Error(`expected ${count} notices, read ${JSON.stringify(notices)}`);
}

/** Waits until no notice is shown: each closes by itself after a while. */
async function waitForNoNotices(bus: string): Promise<void> {
  for (let attempt = 0; attempt < 100; attempt++) {
    if (readNotices(bus).length === 0) return;
    await sleep(200);
  }
  throw new Error('a notice stayed open');
}

describe('the download notice', () => {
  let bus: { address: string; stop(): void };
  let program: Program;
  beforeAll(async () => {
    bus = await startSessionBus();
    program = await startProgram({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address, NO_AT_BRIDGE: '0' } });
    // A pointer resting where a notice appears would keep it open.
    x('xdotool', ['mousemove', '0', '0']);
    await loadBaseRun(program.browser, fixture('export-base.csv'));
    await waitForIdleButton(program.browser);
  });
  afterAll(async () => {
    await program?.close();
    bus?.stop();
  });

  it('names the file that was really written, and where', async () => {
    const { browser, downloadDir } = program;
    mkdirSync(downloadDir, { recursive: true });
    writeFileSync(join(downloadDir, REPORT), 'an older report');
    await browser.execute((s: string) => document.querySelector<HTMLButtonElement>(s)!.click(), EXPORT_BUTTON);
    await waitForDownload(downloadDir, 'Mein_Fahrzeug_Dyno (1).pdf');
    const [notice] = await waitForNotices(bus.address, 1);
    expect(notice).toMatchObject({
      title: 'Download gespeichert',
      texts: ['Download gespeichert', '[Schließen]', 'Mein_Fahrzeug_Dyno (1).pdf', 'in ~/Downloads', '[Öffnen]', '[Im Ordner zeigen]'],
    });
    // It lies over the chart panel, right of the sidebar and inside the window.
    const window = windowOnScreen();
    const sidebar = await browser.execute(() => document.querySelector('[data-testid="sidebar"]')!.getBoundingClientRect().right);
    const [left, top, width, height] = notice.box;
    expect(left).toBeGreaterThanOrEqual(window.x + sidebar);
    expect(left + width).toBeLessThanOrEqual(window.x + window.width);
    expect(top + height).toBeLessThanOrEqual(window.y + window.height);
    // It goes away by itself.
    await sleep(9000);
    expect(readNotices(bus.address)).toEqual([]);
  });

  it('stays while the pointer rests on it, and closes on its close button', async () => {
    const { browser, downloadDir } = program;
    const before = reports(downloadDir).length;
    await browser.execute((s: string) => document.querySelector<HTMLButtonElement>(s)!.click(), EXPORT_BUTTON);
    await waitForReports(downloadDir, before + 1);
    const [notice] = await waitForNotices(bus.address, 1);
    const [left, top, width, height] = notice.box;
    try {
      x('xdotool', ['mousemove', String(left + Math.round(width / 2)), String(top + Math.round(height / 2))]);
      await sleep(10_000);
      expect(readNotices(bus.address)).toHaveLength(1);
      clickOn(notice.buttons['Schließen']);
      await sleep(500);
      expect(readNotices(bus.address)).toEqual([]);
    } finally {
      x('xdotool', ['mousemove', '0', '0']);
    }
  });

  it('opens the file in its default program and shows it in its folder', async () => {
    const { browser, downloadDir, home } = program;
    // A PDF viewer and a file manager that only write down what they were asked to show.
    const opened = join(home, 'opened.log');
    const shown = join(home, 'shown.log');
    const viewer = join(home, 'viewer.sh');
    writeFileSync(viewer, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    chmodSync(viewer, 0o755);
    mkdirSync(join(home, '.local', 'share', 'applications'), { recursive: true });
    writeFileSync(
      join(home, '.local', 'share', 'applications', 'test-viewer.desktop'),
      `[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=${viewer} %u\nMimeType=application/pdf;\n`,
    );
    writeFileSync(join(home, '.config', 'mimeapps.list'), '[Default Applications]\napplication/pdf=test-viewer.desktop\n');
    const manager = spawn('/usr/bin/python3', [fixture('fake-file-manager.py'), shown], {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    try {
      await new Promise<void>((resolve) => manager.stdout!.once('data', () => resolve()));
      const before = reports(downloadDir);
      await browser.execute((s: string) => document.querySelector<HTMLButtonElement>(s)!.click(), EXPORT_BUTTON);
      const added = (await waitForReports(downloadDir, before.length + 1)).filter((name) => !before.includes(name));
      const path = join(downloadDir, added[0]);
      const uri = pathToFileURL(path).href;
      const [notice] = await waitForNotices(bus.address, 1);

      clickOn(notice.buttons['Im Ordner zeigen']);
      await browser.waitUntil(async () => existsSync(shown), { timeout: 10_000, timeoutMsg: 'no file manager call' });
      expect(JSON.parse(readFileSync(shown, 'utf8'))).toEqual({ method: 'ShowItems', uris: [uri] });

      clickOn(notice.buttons['Öffnen']);
      await browser.waitUntil(async () => existsSync(opened), { timeout: 10_000, timeoutMsg: 'the viewer did not start' });
      // GIO hands a local file to the program as its path.
      expect(readFileSync(opened, 'utf8').trim()).toBe(path);
      clickOn(notice.buttons['Schließen']);
    } finally {
      x('xdotool', ['mousemove', '0', '0']);
      manager.kill('SIGTERM');
    }
  });

  it('tells why nothing was saved into a folder that cannot be written, and the button works again', async () => {
    const { browser, downloadDir } = program;
    rmSync(downloadDir, { recursive: true, force: true });
    mkdirSync(downloadDir);
    chmodSync(downloadDir, 0o555);
    // Permissions do not stop root; an immutable folder does.
    const immutable = process.getuid?.() === 0;
    if (immutable) x('chattr', ['+i', downloadDir]);
    try {
      // The notices of the tests before have gone.
      await waitForNoNotices(bus.address);
      await browser.execute((s: string) => document.querySelector<HTMLButtonElement>(s)!.click(), EXPORT_BUTTON);
      const [notice] = await waitForNotices(bus.address, 1);
      // The pointer resting on the notice keeps it open, however long the checks below take.
      pointTo(notice.box);
      expect(notice.title).toBe('Download fehlgeschlagen');
      expect(notice.texts).toEqual(['Download fehlgeschlagen', '[Schließen]', REPORT, 'Der Ordner erlaubt kein Speichern.']);
      await waitForIdleButton(browser);
      expect(listing(downloadDir)).toEqual([]);
      // One download, one notice.
      await sleep(1000);
      expect(readNotices(bus.address)).toHaveLength(1);
    } finally {
      x('xdotool', ['mousemove', '0', '0']);
      if (immutable) x('chattr', ['-i', downloadDir]);
      chmodSync(downloadDir, 0o755);
    }
    // The button still works: the next export is saved.
    await browser.execute((s: string) => document.querySelector<HTMLButtonElement>(s)!.click(), EXPORT_BUTTON);
    await waitForDownload(downloadDir, REPORT);
  });
});
