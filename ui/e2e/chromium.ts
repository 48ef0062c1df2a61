// Debian's Chromium on the built web document, driven through chromedriver: the engine that
// WebView2 shares, for what WebKitGTK cannot show (contrast themes, for one).
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer, type Server } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { remote } from 'webdriverio';
import { freePort } from './harness';

export const CHROMIUM = '/usr/bin/chromium';

// CI runs as root in a fresh root: no sandbox there, no X server of its own, perhaps a small
// /dev/shm. Without partial raster a repaint gives the same pixels as the first paint, so two
// screenshots of one look compare equal.
const CHROMIUM_FLAGS = [
  '--headless=new',
  '--no-sandbox',
  '--disable-dev-shm-usage',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  '--no-default-browser-check',
  '--force-device-scale-factor=1',
  '--hide-scrollbars',
  '--disable-partial-raster',
  '--window-size=1200,800',
];

const TYPES: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
};

/** The web document from its build folder on 127.0.0.1, at the root as the program serves it. */
export async function serveDist(dist: string): Promise<{ url: string; server: Server }> {
  const server = createServer((request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname));
    if (path === '/') path = '/index.html';
    const file = join(dist, path);
    if (!file.startsWith(dist) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  const port = await freePort();
  await new Promise<void>((ok) => server.listen(port, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${port}/`, server };
}

/** chromedriver on a free port of 127.0.0.1, once it answers; `env` reaches the browsers it starts. */
export async function startChromedriver(env: NodeJS.ProcessEnv = process.env): Promise<{ port: number; stop(): void }> {
  const port = await freePort();
  const driver: ChildProcess = spawn('chromedriver', [`--port=${port}`], { env, stdio: 'ignore' });
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  return { port, stop: () => driver.kill('SIGTERM') };
}

/** Opens the web document at `url` in a page of 1200 × 800 CSS pixels, like the program's window. */
export async function showDocument(browser: WebdriverIO.Browser, url: string): Promise<void> {
  await browser.url(url);
  const inner = await browser.execute(() => [innerWidth, innerHeight]);
  const outer = await browser.getWindowSize();
  await browser.setWindowSize(outer.width + 1200 - inner[0], outer.height + 800 - inner[1]);
  await browser.waitUntil(() => browser.execute(() => (document.getElementById('root')?.childElementCount ?? 0) > 0));
}

export interface ChromiumPage {
  browser: WebdriverIO.Browser;
  /** One DevTools protocol command on the page, through chromedriver. */
  cdp(cmd: string, params?: object): Promise<unknown>;
  close(): Promise<void>;
}

/**
 * Chromium showing the web document of `dist` in a page of 1200 × 800 CSS pixels, like the
 * program's window; downloads are saved into `downloadDir`.
 */
export async function openChromium(dist: string, downloadDir: string): Promise<ChromiumPage> {
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing (Debian packages chromium, chromium-driver)`);
  const { url, server } = await serveDist(dist);
  const profile = mkdtempSync(join(tmpdir(), 'torkvane-chromium-'));
  const driver = await startChromedriver();
  const { port } = driver;
  const stop = () => {
    driver.stop();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  try {
    const browser = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'warn',
      capabilities: {
        browserName: 'chrome',
        'wdio:enforceWebDriverClassic': true,
        'goog:chromeOptions': {
          binary: CHROMIUM,
          args: [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`],
          prefs: { 'download.default_directory': downloadDir, 'download.prompt_for_download': false },
        },
      },
    });
    const cdp = async (cmd: string, params: object = {}) => {
      const response = await fetch(`http://127.0.0.1:${port}/session/${browser.sessionId}/goog/cdp/execute`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ cmd, params }),
      });
      const body = (await response.json()) as { value: unknown };
      if (!response.ok) throw new Error(`${cmd}: ${JSON.stringify(body.value)}`);
      return body.value;
    };
    await cdp('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloadDir });
    await showDocument(browser, url);
    return {
      browser,
      cdp,
      close: async () => {
        try {
          await Promise.race([browser.deleteSession(), sleep(10_000)]);
        } finally {
          stop();
        }
      },
    };
  } catch (error) {
    stop();
    throw error;
  }
}
