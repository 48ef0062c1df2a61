// The workspace survives what the user and the system do to the window: a
// real right click (xdotool) offers no way to navigate or reload, the page
// cannot reload itself, and a killed web process is recovered with a native
// message box. A small wrapper records the program's exit status, since
// WebKitWebDriver starts the program itself.

import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { fixture, isolatedEnv, loadBaseRun, loadTuningRun, startProgram, waitForDownload, type Program } from './harness';
import { isWebProcess, processesOf, processTree, statusWrapper } from './processes';

const TUNING_NAME = '[data-testid="tuning-name"]';
const EXPORT_BUTTON = '[data-testid="export-button"]';

let dir: string;
let wrapper: string;

beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), 'torkvane-survival-'));
  wrapper = statusWrapper(dir);
});

afterAll(() => {
  rmSync(dir, { recursive: true, force: true });
});

function x(command: string, args: string[]): string {
  return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

function quietly(command: string, args: string[]): string {
  try {
    return x(command, args);
  } catch {
    return '';
  }
}

/** The processes of the binary under test that this run started. */
function programPids(binary = realpathSync(process.env.TORKVANE_BINARY!)): number[] {
  return processesOf(binary);
}

/** The program's visible windows titled `title` (a pattern) with the given WM_WINDOW_ROLE ('' for any). */
function windowsWithRole(role: string, title = '^Torkvane$'): string[] {
  // Every running copy: one that is still ending (its sandboxed web process going down) may
  // linger a moment beside the next one.
  const pids = [...programPids(), ...programPids(realpathSync(process.env.TORKVANE_PLAIN_BINARY!))];
  const ids = pids.flatMap((pid) =>
    quietly('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', title]).trim().split('\n').filter(Boolean),
  );
  return ids.filter((id) => role === '' || quietly('xprop', ['-id', id, 'WM_WINDOW_ROLE']).includes(`"${role}"`));
}

async function waitForWindow(role: string, timeoutMs = 20_000, title?: string): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const [found] = windowsWithRole(role, title);
    if (found) return found;
    await sleep(100);
  }
  throw new Error(`no window with role ${role} appeared`);
}

/** The program's open popup menus: override-redirect windows straight under the root. */
function popupMenus(): string[] {
  const ids = quietly('xdotool', ['search', '--onlyvisible', '--maxdepth', '1', '--class', '^com\\.torkvane\\.app$']).trim().split('\n').filter(Boolean);
  return ids.filter((id) => quietly('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']).includes('_NET_WM_WINDOW_TYPE_POPUP_MENU'));
}

function origin(window: string): { x: number; y: number } {
  const info = x('xwininfo', ['-id', window]);
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y') };
}

/** Screen position of a point of `selector`'s box, as fractions of its width and height. */
async function screenPoint(browser: WebdriverIO.Browser, window: string, selector: string, fx = 0.5, fy = 0.5) {
  const box = await browser.execute((s: string) => {
    const r = document.querySelector(s)!.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  }, selector);
  const o = origin(window);
  return { x: Math.round(o.x + box.left + box.width * fx), y: Math.round(o.y + box.top + box.height * fy) };
}

async function rightClick(window: string, point: { x: number; y: number }): Promise<void> {
  x('xdotool', ['windowactivate', '--sync', window]);
  x('xdotool', ['mousemove', '--sync', String(point.x), String(point.y), 'click', '3']);
}

async function waitForMenu(timeoutMs = 5_000): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const [menu] = popupMenus();
    if (menu) return menu;
    await sleep(50);
  }
  throw new Error('no context menu appeared');
}

/** Chooses the `index`th entry (from 1) of the open menu with the keyboard. */
async function chooseMenuEntry(index: number): Promise<void> {
  for (let i = 0; i < index; i++) x('xdotool', ['key', 'Down']);
  x('xdotool', ['key', 'Return']);
  const deadline = Date.now() + 5_000;
  while (popupMenus().length > 0 && Date.now() < deadline) await sleep(50);
}

/** What the workspace holds, and a mark that only this document (not a reload of it) carries. */
function workspace(browser: WebdriverIO.Browser) {
  return browser.execute(() => ({
    base: document.querySelector('[data-testid="base-count-row"]') !== null,
    tuning: document.querySelectorAll('[data-testid="tuning-count-row"]').length,
    marked: (window as unknown as { survivalMark?: boolean }).survivalMark === true,
    href: location.href,
  }));
}

/** The web processes of the running program. */
function webProcesses(): number[] {
  const binaries = [process.env.TORKVANE_BINARY!, process.env.TORKVANE_PLAIN_BINARY!].map((b) => realpathSync(b));
  return binaries.flatMap((binary) => programPids(binary)).flatMap((pid) => processTree(pid).filter(isWebProcess));
}

async function waitForWebProcess(killed: number[] = [], timeoutMs = 20_000): Promise<number> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const found = webProcesses().find((pid) => !killed.includes(pid));
    if (found !== undefined) return found;
    await sleep(50);
  }
  throw new Error('no web process came up');
}

/** The share of the window's pixels in the page's dark background: a drawn workspace, not a blank view. */
function darkShare(window: string): number {
  const info = x('xwininfo', ['-id', window]);
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1]);
  const [w, h] = [field('Width'), field('Height')];
  const o = origin(window);
  const pixels = execFileSync('import', ['-window', 'root', '-crop', `${w}x${h}+${o.x}+${o.y}`, '+repage', '-depth', '8', 'rgb:-'], {
    maxBuffer: 64 * 1024 * 1024,
  });
  let dark = 0;
  for (let i = 0; i < pixels.length; i += 3) if (pixels[i] < 0x30 && pixels[i + 1] < 0x30 && pixels[i + 2] < 0x30) dark++;
  return dark / (pixels.length / 3);
}

async function exitStatus(statusFile: string, timeoutMs = 20_000): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  while (!existsSync(statusFile) || readFileSync(statusFile, 'utf8') === '') {
    if (Date.now() > deadline) throw new Error('the program did not end');
    await sleep(50);
  }
  return readFileSync(statusFile, 'utf8').trim();
}

describe('the workspace survives', () => {
  let program: Program | undefined;
  let statusFile: string;

  async function start(): Promise<{ browser: WebdriverIO.Browser; main: string; upload: { x: number; y: number } }> {
    statusFile = join(dir, `status-${Date.now()}`);
    program = await startProgram({
      binary: wrapper,
      env: { TORKVANE_REAL_BINARY: process.env.TORKVANE_BINARY!, TORKVANE_STATUS_FILE: statusFile },
    });
    const { browser } = program;
    const main = await waitForWindow('main');
    // Where the base run's upload zone sits in an empty workspace.
    const upload = await screenPoint(browser, main, '[data-testid="base-run-card"] .upload-zone');
    await loadBaseRun(browser, fixture('chart-base.csv'));
    await loadTuningRun(browser, fixture('chart-tuning-1.csv'));
    await browser.execute(() => {
      (window as unknown as { survivalMark: boolean }).survivalMark = true;
    });
    return { browser, main, upload };
  }

  async function closeAndExpectStatus0(main: string): Promise<void> {
    x('wmctrl', ['-i', '-c', main]);
    expect(await exitStatus(statusFile)).toBe('0');
  }

  afterEach(async () => {
    // The window is gone by now; ending the session may fail, which is fine here.
    await program?.close().catch(() => {});
    program = undefined;
    // The driver ends the wrapper, not the program in it: a failed test's program is ended here.
    for (const pid of programPids()) process.kill(pid, 'SIGKILL');
    for (const pid of programPids(realpathSync(process.env.TORKVANE_PLAIN_BINARY!))) process.kill(pid, 'SIGKILL');
  });

  it('a right click: no menu on the chart or the sidebar, Copy and Paste in a run name', async () => {
    const { browser, main } = await start();
    const before = await workspace(browser);
    expect(before).toMatchObject({ base: true, tuning: 1, marked: true });

    for (const target of ['[data-testid="chart-panel"]', '[data-testid="sidebar-header"]']) {
      await rightClick(main, await screenPoint(browser, main, target));
      await sleep(1500);
      expect(popupMenus(), target).toEqual([]);
      expect(await workspace(browser), target).toEqual(before);
    }

    // In the run-name field WebKit's editing menu stays: Cut, Copy, Paste, Delete | Select All, ...
    // Typed, copied and pasted with real input. Keyboard navigation in a GTK menu skips
    // entries that do not apply: with no selection Paste is the first one that does.
    const name = () => browser.execute((s: string) => document.querySelector<HTMLInputElement>(s)!.value, TUNING_NAME);
    const field = await screenPoint(browser, main, TUNING_NAME, 0.3);
    x('xdotool', ['mousemove', '--sync', String(field.x), String(field.y), 'click', '1']);
    x('xdotool', ['key', 'ctrl+a', 'BackSpace']);
    x('xdotool', ['type', '--delay', '20', 'Stage 2']);
    x('xdotool', ['key', 'ctrl+a']);
    await rightClick(main, field);
    const menu = await waitForMenu();
    // Seven entries and one separator: no Back, Forward, Stop or Reload below them.
    expect(Number(/Height:\s+(\d+)/.exec(x('xwininfo', ['-id', menu]))?.[1])).toBeLessThan(220);
    await chooseMenuEntry(2); // Copy
    x('xdotool', ['key', 'End']);
    x('xdotool', ['type', '--delay', '20', ' +']);
    await rightClick(main, field);
    await waitForMenu();
    await chooseMenuEntry(1); // Paste
    // The right click put the caret where it landed; Paste inserts there.
    await browser.waitUntil(async () => (await name()).split('Stage 2').length === 3, {
      timeout: 5_000,
      timeoutMsg: 'Copy then Paste did not add the copied name',
    });
    expect(await workspace(browser)).toEqual(before);
    await closeAndExpectStatus0(main);
  });

  it('the page cannot reload or replace its document; a fragment still moves', async () => {
    const { browser, main } = await start();
    const before = await workspace(browser);
    for (const navigate of [
      () => location.reload(),
      () => location.assign('/index.html'),
      () => location.replace(`${location.origin}/`),
      () => history.go(0),
    ]) {
      await browser.execute(navigate);
      await sleep(1000);
      expect(await workspace(browser), navigate.toString()).toEqual(before);
    }
    await browser.execute(() => {
      location.hash = '#chart';
    });
    await browser.waitUntil(() => browser.execute(() => location.hash === '#chart'), { timeout: 5_000 });
    expect(await workspace(browser)).toMatchObject({ base: true, tuning: 1, marked: true });
    await closeAndExpectStatus0(main);
  });

  it('a killed web process: the empty workspace and a message box; after OK the program works', async () => {
    // WebKitWebDriver ends its session when the page's process dies, and an automated view
    // opens no file chooser. So this runs the program as users do and works it with real
    // input alone, at the places an automated run of the same window measures first.
    const { browser, main, upload } = await start();
    const at = origin(main);
    const place = async (selector: string) => {
      const point = await screenPoint(browser, main, selector);
      return { x: point.x - at.x, y: point.y - at.y };
    };
    const places = { upload: { x: upload.x - at.x, y: upload.y - at.y }, exportButton: await place(EXPORT_BUTTON) };
    x('wmctrl', ['-i', '-c', main]);
    expect(await exitStatus(statusFile)).toBe('0');
    await program!.close().catch(() => {});
    program = undefined;
    // The measured window must be gone, so that the next window found is the new copy's.
    await expect.poll(() => windowsWithRole('main').length, { timeout: 10_000 }).toBe(0);

    const home = mkdtempSync(join(tmpdir(), 'torkvane-survival-home-'));
    const child = spawn(process.env.TORKVANE_PLAIN_BINARY!, [], { env: isolatedEnv(home), stdio: 'ignore' });
    const exited = new Promise<number | null>((resolve) => child.once('exit', (code) => resolve(code)));
    try {
      const window = await waitForWindow('main');
      const click = (point: { x: number; y: number }) => {
        const o = origin(window);
        x('xdotool', ['mousemove', '--sync', String(o.x + point.x), String(o.y + point.y), 'click', '1']);
      };
      const choose = async (file: string) => {
        // Workaround: a click in the first moments after the window is drawn can go
        // unanswered (seen with the sandboxed web process still settling), so a user would
        // click again. Drop the retries once the first click is answered every time.
        let chooser: string | undefined;
        for (let attempt = 0; attempt < 3 && !chooser; attempt++) {
          click(places.upload);
          chooser = await waitForWindow('', 4_000, '^Open File$').catch(() => undefined);
        }
        if (!chooser) throw new Error('the file chooser did not open');
        x('xdotool', ['windowactivate', '--sync', chooser]);
        x('xdotool', ['key', 'ctrl+l']);
        await sleep(300);
        x('xdotool', ['type', '--delay', '20', file]);
        await sleep(300);
        x('xdotool', ['key', 'Return']);
        await expect.poll(() => windowsWithRole('', '^Open File$'), { timeout: 5_000 }).toEqual([]);
      };
      await expect.poll(() => darkShare(window), { timeout: 20_000 }).toBeGreaterThan(0.5);
      await choose(fixture('chart-base.csv'));
      await sleep(1500);
      const withRun = darkShare(window);

      process.kill(await waitForWebProcess(), 'SIGKILL');
      const box = await waitForWindow('display-restarted', 10_000);
      expect(x('xprop', ['-id', box, '_NET_WM_STATE'])).toContain('_NET_WM_STATE_MODAL');
      expect(x('xprop', ['-id', box, 'WM_TRANSIENT_FOR'])).toMatch(new RegExp(`0x0*${Number(window).toString(16)}\\b`));
      // The reloaded, empty workspace is drawn behind the box: dark, without the chart's curves.
      await expect.poll(() => darkShare(window), { timeout: 5_000 }).toBeGreaterThan(0.5);
      expect(darkShare(window)).not.toBeCloseTo(withRun, 3);
      x('xdotool', ['windowactivate', '--sync', box, 'key', 'Return']);
      await expect.poll(() => windowsWithRole('display-restarted'), { timeout: 5_000 }).toEqual([]);

      // After OK: load a run through the file chooser and export it.
      await choose(fixture('export-base.csv'));
      const downloads = join(home, 'Downloads');
      let report: string | undefined;
      for (let press = 0; press < 10 && !report; press++) {
        click(places.exportButton); // enabled once the run has loaded
        report = await waitForDownload(downloads, 'Mein_Fahrzeug_Dyno.pdf', 3_000).catch(() => undefined);
      }
      expect(report).toBeDefined();
      x('wmctrl', ['-i', '-c', window]);
      expect(await Promise.race([exited, sleep(20_000).then(() => 'timeout')])).toBe(0);
    } finally {
      child.kill('SIGKILL');
      rmSync(home, { recursive: true, force: true });
    }
    // Two program starts, a crash and an export by real input: on a busy machine (two cores,
    // other builds) it took 109 s and over 120 s; each step waits for its own sign.
  }, 300_000);

  it('killed three times within a minute: the final message, no more reloads, and closing ends with 0', async () => {
    const { main } = await start();
    // Workaround: each kill waits for the recovered document's box, because WebKit itself
    // aborts the program when a web process dies before it has reported its PID
    // ("readPIDFromPeer: Unexpected short read"). Kill at once when WebKit survives that.
    const killed: number[] = [];
    let shown: string | undefined;
    for (let kill = 0; kill < 2; kill++) {
      killed.push(await waitForWebProcess(killed));
      process.kill(killed.at(-1)!, 'SIGKILL');
      const previous = shown;
      await expect
        .poll(() => (shown = windowsWithRole('display-restarted').find((id) => id !== previous)), { timeout: 10_000 })
        .toBeDefined();
    }
    killed.push(await waitForWebProcess(killed));
    process.kill(killed.at(-1)!, 'SIGKILL');
    const box = await waitForWindow('display-given-up', 10_000);
    expect(windowsWithRole('display-restarted')).toEqual([]); // replaced, not stacked
    await sleep(3000);
    expect(webProcesses()).toEqual([]);
    x('xdotool', ['windowactivate', '--sync', box, 'key', 'Return']);
    await expect.poll(() => windowsWithRole('display-given-up'), { timeout: 5_000 }).toEqual([]);
    await closeAndExpectStatus0(main);
  });
});
