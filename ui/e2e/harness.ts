/// <reference lib="dom" />
/// <reference lib="dom.iterable" />
// (The DOM library types the functions that run inside the web view.)
//
// Starts the real program under WebKitWebDriver and gives tests a WebdriverIO
// browser on its main window. Each start gets a fresh HOME, so downloads and
// every XDG folder live in a temporary directory of its own.
//
// Needs: DISPLAY (an X server with a window manager), TORKVANE_BINARY (a build
// with automation enabled) and WebKitWebDriver on PATH (Debian webkit2gtk-driver).

import { spawn, type ChildProcess } from 'node:child_process';
import { createWriteStream, existsSync, mkdtempSync, rmSync, statSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { remote } from 'webdriverio';

import { RUN_MARK } from './processes';

export const PRIVATE_ORIGIN = 'torkvane://localhost';

/** Absolute path of a test file in ui/e2e/fixtures. */
export function fixture(name: string): string {
  return new URL(`./fixtures/${name}`, import.meta.url).pathname;
}

/**
 * Absolute path of a helper program built from ui/e2e/fixtures/*.c by the test
 * build (CMake puts them in e2e/ beside $TORKVANE_BINARY).
 */
export function builtFixture(name: string): string {
  const path = join(dirname(requiredEnv('TORKVANE_BINARY')), 'e2e', name);
  if (!existsSync(path)) throw new Error(`${path} is missing: build the test build first`);
  return path;
}

export interface Program {
  browser: WebdriverIO.Browser;
  /** The fresh HOME the program runs with. */
  home: string;
  /** Where the program saves downloads: $HOME/Downloads. */
  downloadDir: string;
  /** Ends the WebDriver session (which closes the window) and stops the driver. */
  close(): Promise<void>;
}

export interface StartOptions {
  /** Executable to start; defaults to $TORKVANE_BINARY. */
  binary?: string;
  /** Extra environment for the program. */
  env?: Record<string, string>;
  /** How long to wait for the workspace to appear. */
  timeoutMs?: number;
}

function requiredEnv(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} must be set`);
  return value;
}

/** The build that users run (no automation), from $TORKVANE_PLAIN_BINARY. */
export function plainBinary(): string {
  return requiredEnv('TORKVANE_PLAIN_BINARY');
}

/** A TCP port that was free a moment ago on the loopback interface. */
export async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

/** An environment with HOME and every XDG folder inside `home`. */
export function isolatedEnv(home: string, extra: Record<string, string> = {}): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = { ...process.env };
  for (const name of Object.keys(env)) {
    if (name.startsWith('XDG_') && name !== 'XDG_RUNTIME_DIR') delete env[name];
  }
  // No user-dirs.dirs in the fresh config folder: GLib reports no download
  // folder and the program falls back to $HOME/Downloads.
  Object.assign(env, {
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_STATE_HOME: join(home, '.local', 'state'),
    NO_AT_BRIDGE: '1',
    [RUN_MARK.name]: RUN_MARK.value,
    ...extra,
  });
  return env;
}

async function waitForDriver(port: number, driver: ChildProcess, timeoutMs: number): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver exited with status ${driver.exitCode}`);
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  throw new Error(`WebKitWebDriver did not answer on port ${port}`);
}

async function stopProcess(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()));
  child.kill('SIGTERM');
  const killed = await Promise.race([exited.then(() => true), sleep(5000).then(() => false)]);
  if (!killed) {
    child.kill('SIGKILL');
    await exited;
  }
}

/** Starts the program with a fresh HOME and waits until #root holds the workspace. */
export async function startProgram(opts: StartOptions = {}): Promise<Program> {
  const binary = opts.binary ?? requiredEnv('TORKVANE_BINARY');
  requiredEnv('DISPLAY');
  const timeoutMs = opts.timeoutMs ?? 30_000;

  const home = mkdtempSync(join(tmpdir(), 'torkvane-e2e-'));
  const downloadDir = join(home, 'Downloads');
  mkdirSync(join(home, '.config'), { recursive: true });
  const port = await freePort();
  const log = createWriteStream(join(home, 'webdriver.log'));
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: isolatedEnv(home, opts.env),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  driver.stdout?.pipe(log);
  driver.stderr?.pipe(log);

  const cleanUp = async () => {
    await stopProcess(driver);
    log.end();
    rmSync(home, { recursive: true, force: true });
  };

  let browser: WebdriverIO.Browser;
  try {
    await waitForDriver(port, driver, timeoutMs);
    browser = await remote({
      hostname: '127.0.0.1',
      port,
      path: '/',
      logLevel: 'warn',
      connectionRetryCount: 0,
      capabilities: {
        // @ts-expect-error WebKitGTK's vendor capability is not in WebdriverIO's types.
        'webkitgtk:browserOptions': { binary, args: [] },
      },
    });
    await browser.waitUntil(
      () =>
        browser.execute(
          (origin: string) =>
            location.href.startsWith(origin) && (document.getElementById('root')?.childElementCount ?? 0) > 0,
          PRIVATE_ORIGIN,
        ),
      { timeout: timeoutMs, interval: 50, timeoutMsg: 'the workspace did not appear in #root' },
    );
  } catch (error) {
    await cleanUp();
    throw error;
  }

  let closed = false;
  return {
    browser,
    home,
    downloadDir,
    async close() {
      if (closed) return;
      closed = true;
      try {
        await browser.deleteSession();
      } finally {
        await cleanUp();
      }
    },
  };
}

/** Sets the file input at `inputSelector` to the file at `absPath`, as if chosen in the file chooser. */
export async function chooseFile(browser: WebdriverIO.Browser, inputSelector: string, absPath: string): Promise<void> {
  if (!existsSync(absPath)) throw new Error(`no such file: ${absPath}`);
  const input = await browser.$(inputSelector);
  await input.waitForExist({ timeout: 10_000 });
  // Element Send Keys on a file input selects the file; it needs no visible input.
  await browser.elementSendKeys(await input.elementId, absPath);
}

async function waitForAlert(browser: WebdriverIO.Browser, timeoutMs: number): Promise<string> {
  let text = '';
  await browser.waitUntil(
    async () => {
      try {
        text = await browser.getAlertText();
        return true;
      } catch {
        return false;
      }
    },
    { timeout: timeoutMs, interval: 50, timeoutMsg: 'no message box appeared' },
  );
  return text;
}

/** The text of the open modal message box, waiting up to `timeoutMs` for it to appear. */
export function alertText(browser: WebdriverIO.Browser, timeoutMs = 10_000): Promise<string> {
  return waitForAlert(browser, timeoutMs);
}

/** Presses OK on the modal message box, waiting up to `timeoutMs` for it to appear. */
export async function acceptAlert(browser: WebdriverIO.Browser, timeoutMs = 10_000): Promise<void> {
  await waitForAlert(browser, timeoutMs);
  await browser.acceptAlert();
}

/**
 * Resolves to the full path of `name` in `downloadDir` once the download is
 * complete: WebKit writes into "<name>.wkdownload" and renames it at the end.
 */
export async function waitForDownload(downloadDir: string, name: string, timeoutMs = 30_000): Promise<string> {
  const path = join(downloadDir, name);
  const deadline = Date.now() + timeoutMs;
  let lastSize = -1;
  while (Date.now() < deadline) {
    if (existsSync(path) && !existsSync(`${path}.wkdownload`)) {
      const size = statSync(path).size;
      if (size > 0 && size === lastSize) return path;
      lastSize = size;
    }
    await sleep(100);
  }
  throw new Error(`download ${name} did not complete in ${downloadDir} within ${timeoutMs} ms`);
}

/**
 * Loads `absPath` as the base run and waits until the card shows it. The card
 * grows when the run arrives, which moves everything below it; a click aimed
 * before that would land on whatever took the button's place.
 */
export async function loadBaseRun(browser: WebdriverIO.Browser, absPath: string): Promise<void> {
  await chooseFile(browser, '[data-testid="base-upload-input"]', absPath);
  await browser.$('[data-testid="base-count-row"]').waitForExist({ timeout: 10_000 });
}

/** Adds one empty tuning run and loads `absPath` into it, waiting for each step to show. */
export async function loadTuningRun(browser: WebdriverIO.Browser, absPath: string): Promise<void> {
  const loaded = () => browser.$$('[data-testid="tuning-count-row"]').length;
  const before = await loaded();
  await browser.$('[data-testid="add-tuning-run"]').click();
  // Loaded runs hide their upload zone, so the only one left is the new run's.
  await chooseFile(browser, '[data-testid="tuning-upload-input"]', absPath);
  await browser.waitUntil(async () => (await loaded()) === before + 1, {
    timeout: 10_000,
    timeoutMsg: `tuning run ${absPath} did not load`,
  });
}

/**
 * A private D-Bus session bus, on which the accessibility bus starts as it does
 * for a desktop session. Start the program with `{DBUS_SESSION_BUS_ADDRESS:
 * address, NO_AT_BRIDGE: '0'}` to read what it shows to assistive tools.
 */
export async function startSessionBus(): Promise<{ address: string; stop(): void }> {
  const daemon: ChildProcess = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise<string>((resolve, reject) => {
    daemon.stdout!.once('data', (data: Buffer) => resolve(data.toString().trim()));
    daemon.once('exit', () => reject(new Error('dbus-daemon ended')));
  });
  return { address, stop: () => daemon.kill('SIGTERM') };
}
