/// <reference lib="dom" />
// How the real program confines its web view: WebKit's sandbox around the web
// process, the content filter that keeps every load on the private origin, and
// the start where bubblewrap cannot run. Needs DISPLAY, TORKVANE_BINARY and
// TORKVANE_PLAIN_BINARY; the starts without bubblewrap need root (unshare, setpriv).

import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixture, isolatedEnv, loadBaseRun, plainBinary, startProgram, waitForDownload, type Program } from './harness';
import { isWebProcess, processesOf, processTree } from './processes';

const SANDBOX_LINE = /^the web view runs without WebKit's sandbox, bubblewrap cannot run here: \S.*\n$/;

/** The WebKitWebProcess below `shell`, waiting for it to start. */
async function webProcessOf(shell: number, timeoutMs = 20_000): Promise<number> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const found = processTree(shell).find(isWebProcess);
    if (found !== undefined) return found;
    await sleep(50);
  }
  throw new Error(`no web process below ${shell}`);
}

/** The program process that WebKitWebDriver started with `home` as HOME. */
function shellOf(home: string): number {
  const [shell] = processesOf(realpathSync(process.env.TORKVANE_BINARY!), `HOME=${home}`);
  if (shell === undefined) throw new Error(`no program process with HOME=${home}`);
  return shell;
}

const mountNamespace = (pid: number) => readlinkSync(`/proc/${pid}/ns/mnt`);

describe('the web process in the sandbox', () => {
  let program: Program;
  let browser: WebdriverIO.Browser;
  let shell: number;
  let web: number;
  let secret: string;

  beforeAll(async () => {
    program = await startProgram();
    browser = program.browser;
    secret = join(program.home, 'secret.txt');
    writeFileSync(secret, 'only for the user\n');
    shell = shellOf(program.home);
    web = await webProcessOf(shell);
  });
  afterAll(async () => {
    await program?.close();
  });

  it('has a mount namespace of its own, in which no file of HOME shows', () => {
    expect(mountNamespace(web)).not.toBe(mountNamespace(shell));
    // Seen through each process's own root: the shell sees the file, the web process does not.
    expect(existsSync(`/proc/${shell}/root${secret}`)).toBe(true);
    expect(existsSync(`/proc/${web}/root${secret}`)).toBe(false);
    const visible = existsSync(`/proc/${web}/root${program.home}`) ? readdirSync(`/proc/${web}/root${program.home}`) : [];
    expect(visible).not.toContain('secret.txt');
    expect(visible).not.toContain('Downloads');
  });

  it('still reads a run file chosen from HOME and saves the export into Downloads', async () => {
    const run = join(program.home, 'Läufe', 'basis run.csv');
    mkdirSync(join(program.home, 'Läufe'));
    copyFileSync(fixture('export-base.csv'), run);
    // The chosen file is read outside the web process, which cannot see it.
    expect(existsSync(`/proc/${web}/root${run}`)).toBe(false);
    await loadBaseRun(browser, run);
    await browser.waitUntil(() => browser.$('[data-testid="export-button"]').isEnabled(), { timeout: 10_000 });
    await browser.$('[data-testid="export-button"]').click();
    const pdf = await waitForDownload(program.downloadDir, 'Mein_Fahrzeug_Dyno.pdf');
    expect(readFileSync(pdf).subarray(0, 8).toString('latin1')).toBe('%PDF-1.3');
    const images = execFileSync('pdfimages', ['-list', pdf], { encoding: 'utf8' }).trim().split('\n').slice(2);
    expect(images).toHaveLength(1);
  });
});

describe('the content filter', () => {
  let program: Program;
  let browser: WebdriverIO.Browser;
  let server: Server;
  let base: string;
  const arrived: string[] = [];

  beforeAll(async () => {
    server = createServer((request, response) => {
      arrived.push(request.url ?? '');
      response.writeHead(200, { 'content-type': 'text/javascript', 'access-control-allow-origin': '*' });
      response.end('export default 1;');
    });
    server.on('upgrade', (request, socket) => {
      arrived.push(request.url ?? '');
      socket.destroy();
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const address = server.address();
    base = `127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
    program = await startProgram();
    browser = program.browser;
  });
  afterAll(async () => {
    await program?.close();
    await new Promise((resolve) => server?.close(resolve));
  });

  it('lets no request from the page reach a loopback http server', async () => {
    // The server answers whoever asks outside the program.
    expect((await fetch(`http://${base}/control`)).ok).toBe(true);
    expect(arrived).toEqual(['/control']);
    arrived.length = 0;

    const outcomes = await browser.executeAsync((host: string, done: (result: string[][]) => void) => {
      const settle = (kind: string, attempt: Promise<unknown>) =>
        attempt.then(
          () => [kind, 'loaded'],
          () => [kind, 'refused'],
        );
      const image = new Promise((resolve, reject) => {
        const img = new Image();
        img.onload = resolve;
        img.onerror = reject;
        img.src = `http://${host}/image`;
      });
      const xhr = new Promise((resolve, reject) => {
        const request = new XMLHttpRequest();
        request.onload = resolve;
        request.onerror = reject;
        request.open('GET', `http://${host}/xhr`);
        request.send();
      });
      const socket = new Promise((resolve, reject) => {
        const ws = new WebSocket(`ws://${host}/socket`);
        ws.onopen = resolve;
        ws.onerror = reject;
      });
      const script = new Promise((resolve, reject) => {
        const element = document.createElement('script');
        element.type = 'module';
        element.src = `http://${host}/module.js`;
        element.onload = resolve;
        element.onerror = reject;
        document.head.append(element);
      });
      const localhost = host.replace('127.0.0.1', 'localhost');
      Promise.all([
        settle('fetch', fetch(`http://${host}/fetch`)),
        settle('fetch no-cors', fetch(`http://${host}/no-cors`, { mode: 'no-cors' })),
        settle('fetch localhost', fetch(`http://${localhost}/localhost`)),
        settle('XMLHttpRequest', xhr),
        settle('image', image),
        settle('module script', script),
        settle('WebSocket', socket),
      ]).then(done);
    }, base);
    expect(outcomes).toEqual([
      ['fetch', 'refused'],
      ['fetch no-cors', 'refused'],
      ['fetch localhost', 'refused'],
      ['XMLHttpRequest', 'refused'],
      ['image', 'refused'],
      ['module script', 'refused'],
      ['WebSocket', 'refused'],
    ]);
    // A beacon does not report its fate; only the server can tell.
    await browser.execute((host: string) => navigator.sendBeacon(`http://${host}/beacon`, 'x'), base);
    await sleep(1500);
    expect(arrived).toEqual([]);
  });

  it('lets the private origin, blob: and data: through', async () => {
    const outcomes = await browser.executeAsync((done: (result: string[]) => void) => {
      const blob = URL.createObjectURL(new Blob(['from a blob'], { type: 'text/plain' }));
      const svg = 'data:image/svg+xml,' + encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="3" height="2"/>');
      const image = new Promise<string>((resolve, reject) => {
        const img = new Image();
        img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}`);
        img.onerror = reject;
        img.src = svg;
      });
      Promise.all([
        fetch('/index.html').then((r) => r.text()).then((text) => String(text.includes('<div id="root">'))),
        fetch(blob).then((r) => r.text()),
        fetch('data:text/plain,from%20data').then((r) => r.text()),
        image,
      ]).then(done, (error: Error) => done([`failed: ${error}`]));
    });
    expect(outcomes).toEqual(['true', 'from a blob', 'from data', '3x2']);
  });
});

interface Started {
  pid: number;
  stderr: () => string;
  exited: Promise<number | null>;
  stop: () => Promise<void>;
}

function launch(command: string, args: string[], extraEnv: Record<string, string> = {}): Started {
  const home = mkdtempSync(join(tmpdir(), 'torkvane-confinement-'));
  const child = spawn(command, args, { env: isolatedEnv(home, extraEnv), stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr?.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  const exited = new Promise<number | null>((resolve) => child.once('exit', (code) => resolve(code)));
  return {
    pid: child.pid!,
    stderr: () => stderr,
    exited,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGKILL');
        await exited;
      }
      rmSync(home, { recursive: true, force: true });
    },
  };
}

async function visibleWindow(pid: number, timeoutMs = 20_000): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    try {
      const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', '^Torkvane$'], {
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'ignore'],
      }).trim();
      if (ids) return ids.split('\n')[0];
    } catch {
      // not mapped yet
    }
    await sleep(100);
  }
  throw new Error('no Torkvane window appeared');
}

/** Waits until the window shows the workspace: content on the dark page background. */
async function expectWorkspaceDrawn(window: string): Promise<void> {
  let colours = 0;
  let dominant = 0xffffff;
  for (let attempt = 0; attempt < 50 && !(colours > 16 && dominant < 0x202020); attempt++) {
    await sleep(200);
    const pixels = execFileSync('import', ['-window', window, '-depth', '8', 'rgb:-'], { maxBuffer: 64 << 20 });
    const counts = new Map<number, number>();
    for (let i = 0; i < pixels.length; i += 3) {
      const key = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
    colours = counts.size;
    dominant = [...counts].reduce((a, b) => (b[1] > a[1] ? b : a))[0];
  }
  // Not GTK's or WebKit's light default, and more than a blank page.
  expect(colours).toBeGreaterThan(16);
  expect([dominant >> 16, (dominant >> 8) & 0xff, dominant & 0xff].every((c) => c < 0x20)).toBe(true);
}

/** Starts `file args`, expects the drawn workspace and a close with status 0. */
async function expectStart(file: string, args: string[], sandboxed: boolean): Promise<void> {
  const started = launch(file, args);
  try {
    const window = await visibleWindow(started.pid);
    const web = await webProcessOf(started.pid);
    expect(mountNamespace(web) !== mountNamespace(started.pid)).toBe(sandboxed);
    await expectWorkspaceDrawn(window);
    if (sandboxed) expect(started.stderr()).not.toMatch(/sandbox/);
    else expect(started.stderr()).toMatch(SANDBOX_LINE);
    execFileSync('wmctrl', ['-i', '-c', window]);
    expect(await started.exited).toBe(0);
  } finally {
    await started.stop();
  }
}

describe('starting where bubblewrap may not run', () => {
  it('where bubblewrap works, the web process is sandboxed and nothing is said of it', async () => {
    await expectStart(plainBinary(), [], true);
  });

  // Both need root: a private mount namespace, and dropping a capability.
  it.skipIf(process.getuid?.() !== 0).each([
    // The executable WebKit would start is there but cannot be executed.
    ['bwrap cannot be executed', 'unshare', ['--mount', '--propagation', 'private', 'sh', '-c', 'mount --bind /dev/null /usr/bin/bwrap && exec "$0"']],
    // Root without CAP_SYS_ADMIN, as in a default container: bwrap cannot create its namespaces.
    ['no namespaces may be created', 'setpriv', ['--bounding-set', '-sys_admin', '--inh-caps', '-sys_admin']],
  ])('where %s, the program starts unsandboxed and says so in one line', async (_name, file, args) => {
    await expectStart(file, [...args, plainBinary()], false);
  });

  it('ends a start whose content filter cannot be made with status 101 and the report', async () => {
    // GLib makes the filter's scratch folder in TMPDIR; here that folder is gone.
    const started = launch(plainBinary(), [], { TMPDIR: join(tmpdir(), 'torkvane-no-such-folder') });
    try {
      expect(await started.exited).toBe(101);
      expect(started.stderr()).toMatch(/^running the application failed: failed to create a folder for the content filter: .+\n$/);
    } finally {
      await started.stop();
    }
  });
});
