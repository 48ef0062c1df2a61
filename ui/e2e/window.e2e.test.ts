// The real program, as users run it (no automation), in an X server with a
// window manager: its window, its icon, what it draws, how it ends and that it
// opens no listening socket. Needs DISPLAY, TORKVANE_PLAIN_BINARY and, for its
// helper programs, TORKVANE_BINARY.

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { builtFixture, isolatedEnv, plainBinary } from './harness';
import { isWebProcess, processTree } from './processes';

const ICON_PNG = new URL('../../icons/32x32.png', import.meta.url).pathname;
// The workspace's page background (theme token `background`).
const PAGE_BACKGROUND = [0x05, 0x05, 0x05];

function x(command: string, args: string[]): string {
  return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

interface Running {
  child: ChildProcess;
  home: string;
  stderr: () => string;
  exited: Promise<{ code: number | null; signal: NodeJS.Signals | null }>;
}

function launch(env: NodeJS.ProcessEnv | null = null): Running {
  const home = mkdtempSync(join(tmpdir(), 'torkvane-window-'));
  const child = spawn(plainBinary(), [], { env: env ?? isolatedEnv(home), stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr?.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  const exited = new Promise<{ code: number | null; signal: NodeJS.Signals | null }>((resolve) =>
    child.once('exit', (code, signal) => resolve({ code, signal })),
  );
  return { child, home, stderr: () => stderr, exited };
}

async function waitForExit(running: Running, timeoutMs = 15_000) {
  const result = await Promise.race([running.exited, sleep(timeoutMs).then(() => null)]);
  if (!result) throw new Error(`the program did not end within ${timeoutMs} ms`);
  return result;
}

async function stop(running: Running): Promise<void> {
  if (running.child.exitCode === null && running.child.signalCode === null) {
    running.child.kill('SIGKILL');
    await running.exited;
  }
  rmSync(running.home, { recursive: true, force: true });
}

/** The visible top-level window of `pid` titled "Torkvane". */
async function findWindow(pid: number, timeoutMs = 20_000): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    try {
      const ids = x('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^Torkvane$']).trim();
      if (ids) return ids.split('\n')[0];
    } catch {
      // not mapped yet
    }
    await sleep(100);
  }
  throw new Error('no Torkvane window appeared');
}

function geometry(window: string) {
  const info = x('xwininfo', ['-id', window]);
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1]);
  return {
    x: field('Absolute upper-left X'),
    y: field('Absolute upper-left Y'),
    width: field('Width'),
    height: field('Height'),
  };
}

/** The window's _NET_WM_ICON as the list of cardinals (width, height, ARGB pixels, ...). */
function wmIcon(window: string): number[] {
  const out = x('xprop', ['-id', window, '-notype', '-f', '_NET_WM_ICON', '32c', '=$0+', '_NET_WM_ICON']);
  return out.slice(out.indexOf('=') + 1).split(',').map((value) => Number(value.trim()));
}

/** RGB bytes of a rectangle of the screen. */
function screenshot(area: { x: number; y: number; width: number; height: number }): Buffer {
  return execFileSync(
    'import',
    ['-window', 'root', '-crop', `${area.width}x${area.height}+${area.x}+${area.y}`, '+repage', '-depth', '8', 'rgb:-'],
    { maxBuffer: 64 * 1024 * 1024 },
  );
}

/** Waits for the window's area to show the workspace: content on the dark page background. */
async function expectWorkspaceDrawn(area: { x: number; y: number; width: number; height: number }): Promise<void> {
  let dominant = 0;
  let share = 1;
  // The workspace paints shortly after the window maps.
  for (let attempt = 0; attempt < 50; attempt++) {
    const pixels = screenshot(area);
    const counts = new Map<number, number>();
    for (let i = 0; i < pixels.length; i += 3) {
      const key = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    let most = 0;
    for (const [key, count] of counts) if (count > most) [dominant, most] = [key, count];
    share = most / (pixels.length / 3);
    if (counts.size > 16 && share < 0.99) break;
    await sleep(200);
  }
  // A dark page (not GTK's or WebKit's light default) with content on it.
  const [r, g, b] = [(dominant >> 16) & 0xff, (dominant >> 8) & 0xff, dominant & 0xff];
  for (const [channel, reference] of [r, g, b].map((v, i) => [v, PAGE_BACKGROUND[i]])) {
    expect(Math.abs(channel - reference)).toBeLessThanOrEqual(0x20);
  }
  expect(share).toBeLessThan(0.99);
}

function socketInodes(pids: number[]): Set<string> {
  const inodes = new Set<string>();
  for (const pid of pids) {
    let fds: string[] = [];
    try {
      fds = readdirSync(`/proc/${pid}/fd`);
    } catch {
      continue;
    }
    for (const fd of fds) {
      try {
        const match = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
        if (match) inodes.add(match[1]);
      } catch {
        // closed meanwhile
      }
    }
  }
  return inodes;
}

/** Listening or bound-for-receiving sockets among `inodes`, described per table. */
function listeningSockets(inodes: Set<string>): string[] {
  const found: string[] = [];
  for (const table of ['tcp', 'tcp6', 'udp', 'udp6', 'raw', 'raw6']) {
    const lines = readFileSync(`/proc/net/${table}`, 'utf8').trim().split('\n').slice(1);
    for (const line of lines) {
      const fields = line.trim().split(/\s+/);
      const [local, state, inode] = [fields[1], fields[3], fields[9]];
      const listens = table.startsWith('tcp') ? state === '0A' : true;
      if (inodes.has(inode) && listens) found.push(`${table} ${local}`);
    }
  }
  // Unix sockets: flag 0x10000 is __SO_ACCEPTCON, set on a listening socket.
  for (const line of readFileSync('/proc/net/unix', 'utf8').trim().split('\n').slice(1)) {
    const fields = line.trim().split(/\s+/);
    if (inodes.has(fields[6]) && (parseInt(fields[3], 16) & 0x10000) !== 0) found.push(`unix ${fields[7] ?? ''}`);
  }
  return found;
}

describe('the main window', () => {
  let running: Running;
  let window: string;

  beforeAll(async () => {
    running = launch();
    window = await findWindow(running.child.pid!);
  });
  afterAll(async () => {
    await stop(running);
  });

  it('is titled "Torkvane" with a 1200 × 800 client area', () => {
    expect(x('xdotool', ['getwindowname', window]).trim()).toBe('Torkvane');
    const { width, height } = geometry(window);
    expect({ width, height }).toEqual({ width: 1200, height: 800 });
    expect(x('xprop', ['-id', window, 'WM_WINDOW_ROLE'])).toContain('"main"');
  });

  it('carries the 32-pixel program icon as its only icon', () => {
    const icon = wmIcon(window);
    expect(icon.slice(0, 2)).toEqual([32, 32]);
    expect(icon.length).toBe(2 + 32 * 32);
    const rgba = execFileSync('convert', [ICON_PNG, '-depth', '8', 'rgba:-']);
    const expected = Array.from({ length: 32 * 32 }, (_, i) => {
      const [r, g, b, a] = rgba.subarray(i * 4, i * 4 + 4);
      return ((a << 24) | (r << 16) | (g << 8) | b) >>> 0;
    });
    expect(icon.slice(2)).toEqual(expected);
  });

  it('is resizable and placed by the window manager', () => {
    const hints = x('xprop', ['-id', window, 'WM_NORMAL_HINTS']);
    expect(hints).not.toMatch(/program specified maximum size/);
    expect(hints).not.toMatch(/window gravity: Center/);
  });

  it('shows the document drawn on its page background', async () => {
    await expectWorkspaceDrawn(geometry(window));
  });

  it('keeps the workspace when a file is dropped on the window', async () => {
    const source = builtFixture('window-drag-source');
    const csv = join(running.home, 'run.csv');
    writeFileSync(csv, 'rpm,torque,power\n1000,200,30\n');
    const dragger = spawn(source, [`file://${csv}`], { env: isolatedEnv(running.home), stdio: 'ignore' });
    try {
      const from = geometry(x('xdotool', ['search', '--sync', '--onlyvisible', '--pid', String(dragger.pid), '--name', '^drag source$']).trim().split('\n')[0]);
      const area = geometry(window);
      const start = [from.x + from.width / 2, from.y + from.height / 2].map(Math.round);
      const end = [area.x + 760, area.y + 400]; // over the chart card
      x('xdotool', ['mousemove', String(start[0]), String(start[1]), 'mousedown', '1']);
      for (let step = 1; step <= 10; step++) {
        await sleep(60);
        x('xdotool', ['mousemove', ...start.map((s, i) => String(Math.round(s + ((end[i] - s) * step) / 10)))]);
      }
      await sleep(300);
      x('xdotool', ['mouseup', '1']);
      await sleep(1500);
      // Still the dark workspace, not the file's text on a white page.
      await expectWorkspaceDrawn(area);
    } finally {
      dragger.kill();
    }
  });

  it('listens on no socket, in any of its processes', () => {
    const tree = processTree(running.child.pid!);
    expect(tree.length).toBeGreaterThan(1); // the web view's own processes
    expect(listeningSockets(socketInodes(tree))).toEqual([]);
  });
});

describe('ending the program', () => {
  let running: Running | undefined;
  afterEach(async () => {
    if (running) await stop(running);
    running = undefined;
  });

  it.each([
    ['a close request from the window manager', (w: string) => x('wmctrl', ['-i', '-c', w])],
    ['Alt+F4', (w: string) => x('xdotool', ['windowactivate', '--sync', w, 'key', '--clearmodifiers', 'alt+F4'])],
  ])('%s ends the process with status 0', async (_name, close) => {
    running = launch();
    const window = await findWindow(running.child.pid!);
    close(window);
    expect(await waitForExit(running)).toEqual({ code: 0, signal: null });
  });

  it('two starts open two independent windows', async () => {
    const first = launch();
    const second = launch();
    try {
      const windows = await Promise.all([findWindow(first.child.pid!), findWindow(second.child.pid!)]);
      expect(windows[0]).not.toBe(windows[1]);
      x('wmctrl', ['-i', '-c', windows[0]]);
      expect(await waitForExit(first)).toEqual({ code: 0, signal: null });
      expect(second.child.exitCode).toBeNull();
      x('wmctrl', ['-i', '-c', windows[1]]);
      expect(await waitForExit(second)).toEqual({ code: 0, signal: null });
    } finally {
      await stop(first);
      await stop(second);
    }
  });

  it('a web view that cannot come up ends the start with status 101 and the report', async () => {
    // The web process dies while the start document is asked for and not yet answered: a shim
    // holds the answer back and notes the request. (Killing it any earlier is no test of ours:
    // WebKit aborts itself when a web process dies before the program has read its id.)
    const home = mkdtempSync(join(tmpdir(), 'torkvane-window-'));
    const requests = join(home, 'requests.log');
    running = launch({
      ...isolatedEnv(home),
      LD_PRELOAD: builtFixture('export-request-log.so'),
      REQUEST_LOG_FILE: requests,
      REQUEST_HOLD_MS: '3000',
    });
    const pid = running.child.pid!;
    const deadline = Date.now() + 20_000;
    const asked = () => existsSync(requests) && readFileSync(requests, 'utf8').includes('/index.html');
    while (!asked() && Date.now() < deadline) await sleep(5);
    const webProcess = processTree(pid).find(isWebProcess);
    expect(webProcess).toBeDefined();
    process.kill(webProcess!, 'SIGKILL');
    expect(await waitForExit(running)).toEqual({ code: 101, signal: null });
    rmSync(home, { recursive: true, force: true });
    // The program's report is its last line. The web process, which shares the stream, says
    // before it that its loader cannot see the shim (in the sandbox), and what it saw at its end.
    expect(running.stderr()).toMatch(/(^|\n)running the application failed: the web view's process crashed\n$/);
    expect(running.stderr().match(/running the application failed/g)).toHaveLength(1);
  });

  it.each([
    ['no DISPLAY at all', undefined],
    ['a display that does not exist', ':987'],
  ])('with %s it reports the failure and ends with status 101', async (_name, display) => {
    const home = mkdtempSync(join(tmpdir(), 'torkvane-window-'));
    const env = isolatedEnv(home);
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    if (display) env.DISPLAY = display;
    running = launch(env);
    rmSync(home, { recursive: true, force: true });
    expect(await waitForExit(running)).toEqual({ code: 101, signal: null });
    expect(running.stderr()).toMatch(/^running the application failed: .*cannot open display.*\n$/);
  });
});
