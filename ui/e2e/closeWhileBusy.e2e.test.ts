// Closing the window while the document is busy still ends the program with
// status 0. WebKitWebDriver starts the program itself, so a small wrapper
// records the program's exit status in a file.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chooseFile, fixture, startProgram } from './harness';
import { statusWrapper } from './processes';

const EXPORT_BUTTON = '[data-testid="export-button"]';

let dir: string;
let wrapper: string;
let bigRun: string;

beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), 'torkvane-close-'));
  wrapper = statusWrapper(dir);
  // Long enough that reading and parsing it is still under way when the window closes.
  const rows = ['RPM,Torque,Power'];
  for (let i = 0; i < 1_000_000; i += 1) rows.push(`${1000 + (i % 6000)},${150 + (i % 97)},${80 + (i % 89)}`);
  bigRun = join(dir, 'long-run.csv');
  writeFileSync(bigRun, rows.join('\n'));
});

afterAll(() => {
  rmSync(dir, { recursive: true, force: true });
});

async function exitStatusAfterClose(statusFile: string): Promise<string> {
  execFileSync('wmctrl', ['-c', 'Torkvane']);
  const deadline = Date.now() + 20_000;
  while (!existsSync(statusFile) || readFileSync(statusFile, 'utf8') === '') {
    if (Date.now() > deadline) throw new Error('the program did not end after the close request');
    await sleep(50);
  }
  return readFileSync(statusFile, 'utf8').trim();
}

describe('closing the window while the document is busy', () => {
  it.each([
    [
      'a PDF export',
      async (browser: WebdriverIO.Browser) => {
        await chooseFile(browser, '[data-testid="base-upload-input"]', fixture('export-base.csv'));
        await browser.waitUntil(
          () => browser.execute((s: string) => !document.querySelector<HTMLButtonElement>(s)!.disabled, EXPORT_BUTTON),
          { timeout: 15_000, timeoutMsg: 'export never became allowed' },
        );
        await browser.$(EXPORT_BUTTON).click();
        await browser.waitUntil(
          () => browser.execute((s: string) => document.querySelector(s)!.textContent === 'Generiere...', EXPORT_BUTTON),
          { timeout: 5_000, timeoutMsg: 'the export did not start' },
        );
      },
    ],
    [
      'a file read',
      async (browser: WebdriverIO.Browser) => {
        await chooseFile(browser, '[data-testid="base-upload-input"]', bigRun);
      },
    ],
  ])('during %s ends the program with status 0', async (_what, makeBusy) => {
    const statusFile = join(dir, `status-${Date.now()}`);
    const program = await startProgram({
      binary: wrapper,
      env: { TORKVANE_REAL_BINARY: process.env.TORKVANE_BINARY!, TORKVANE_STATUS_FILE: statusFile },
    });
    try {
      await makeBusy(program.browser);
      expect(await exitStatusAfterClose(statusFile)).toBe('0');
    } finally {
      // The session's window is gone; ending the session may fail, which is fine here.
      await program.close().catch(() => {});
    }
  });
});
