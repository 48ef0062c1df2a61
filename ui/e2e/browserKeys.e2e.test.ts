import { execFileSync } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fixture, loadBaseRun, startProgram, type Program } from './harness';

// The keys and gestures with which a browser prints, finds, zooms: in a desktop
// program they do nothing. Real X input to the real program; what the user sees
// is the window's picture, read from the X server, and the page's zoom.

const x = (command: string, args: string[]) => execFileSync(command, args, { encoding: 'utf8' });

// What each press is, in xdotool's words: a key, or the wheel (buttons 4 and 5) with Ctrl held.
const PRESSES: { name: string; input: string[][] }[] = [
  { name: 'Ctrl+P', input: [['key', 'ctrl+p']] },
  { name: 'Ctrl+F', input: [['key', 'ctrl+f']] },
  { name: 'F3', input: [['key', 'F3']] },
  { name: 'Ctrl+Plus', input: [['key', 'ctrl+plus']] },
  { name: 'Ctrl+=', input: [['key', 'ctrl+equal']] },
  { name: 'Ctrl+Minus', input: [['key', 'ctrl+minus']] },
  { name: 'Ctrl+0', input: [['key', 'ctrl+0']] },
  { name: 'Ctrl+wheel up', input: [['keydown', 'ctrl'], ['click', '4'], ['keyup', 'ctrl']] },
  { name: 'Ctrl+wheel down', input: [['keydown', 'ctrl'], ['click', '5'], ['keyup', 'ctrl']] },
];

function mainWindow(): string {
  return x('xdotool', ['search', '--all', '--onlyvisible', '--name', '^Torkvane$']).trim().split('\n')[0];
}

/** The program's visible top-level windows: a print dialog or a find window would be one more. */
function windowCount(): number {
  try {
    return x('xdotool', ['search', '--onlyvisible', '--class', '^com\\.torkvane\\.app$']).trim().split('\n').length;
  } catch {
    return 0; // xdotool fails when it finds none
  }
}

function picture(window: string): Buffer {
  return execFileSync('import', ['-silent', '-window', window, '-depth', '8', 'rgb:-'], { maxBuffer: 64 << 20 });
}

/** The window's picture once two captures in a row agree (a tooltip or a transition has settled). */
async function settledPicture(window: string): Promise<Buffer> {
  let last = picture(window);
  for (let i = 0; i < 100; i++) {
    await sleep(100);
    const next = picture(window);
    if (next.equals(last)) return next;
    last = next;
  }
  throw new Error('the window never settled');
}

function zoom(browser: WebdriverIO.Browser): Promise<number[]> {
  return browser.execute(() => [innerWidth, innerHeight, devicePixelRatio, visualViewport?.scale ?? 1]);
}

/** Counts what input reached the page, so a test knows its press arrived. */
function countInput(browser: WebdriverIO.Browser): Promise<void> {
  return browser.execute(() => {
    const w = window as unknown as { inputSeen: number };
    w.inputSeen = 0;
    const seen = () => (w.inputSeen += 1);
    addEventListener('keyup', seen, true);
    addEventListener('wheel', seen, { capture: true, passive: true });
  });
}

function inputSeen(browser: WebdriverIO.Browser): Promise<number> {
  return browser.execute(() => (window as unknown as { inputSeen: number }).inputSeen);
}

async function frames(browser: WebdriverIO.Browser, count: number): Promise<void> {
  await browser.executeAsync((n: number, done: () => void) => {
    const step = (left: number) => (left === 0 ? done() : requestAnimationFrame(() => step(left - 1)));
    step(n);
  }, count);
}

describe('browser keys and gestures in the real program', () => {
  let program: Program;
  let window: string;
  let left = 0;
  let top = 0;

  beforeAll(async () => {
    program = await startProgram();
    await loadBaseRun(program.browser, fixture('chart-base.csv'));
    await countInput(program.browser);
    window = mainWindow();
    x('xdotool', ['windowactivate', '--sync', window]);
    const info = x('xwininfo', ['-id', window]);
    [left, top] = ['X', 'Y'].map((k) => Number(new RegExp(`Absolute upper-left ${k}:\\s+(-?\\d+)`).exec(info)![1]));
  });
  afterAll(async () => program?.close());

  it('leaves the picture, the zoom and the windows as they were', async () => {
    const { browser } = program;
    // The pointer rests on the sidebar's blank foot, where the wheel reaches the page and nothing hovers.
    x('xdotool', ['mousemove', '--sync', String(left + 20), String(top + 780)]);
    await browser.execute(() => (document.activeElement as HTMLElement | null)?.blur());
    const zoomBefore = await zoom(browser);
    expect(zoomBefore).toEqual([1200, 800, 1, 1]);
    const windowsBefore = windowCount();
    const before = await settledPicture(window);
    for (const { name, input } of PRESSES) {
      const seen = await inputSeen(browser);
      for (const step of input) x('xdotool', step);
      // The press has reached the page, and the frames after it are drawn.
      await browser.waitUntil(async () => (await inputSeen(browser)) > seen, { timeout: 10_000, timeoutMsg: `${name} never arrived` });
      await frames(browser, 3);
      expect(await zoom(browser), name).toEqual(zoomBefore);
      expect(windowCount(), name).toBe(windowsBefore);
      expect((await settledPicture(window)).equals(before), `${name} changed the window's picture`).toBe(true);
    }
  });

  it('keeps copy and paste in the vehicle name field', async () => {
    const { browser } = program;
    await browser.$('[data-testid="tab-settings"]').click();
    const field = await browser.$('[data-testid="vehicle-name-field"]');
    await field.waitForExist({ timeout: 5000 });
    const box = await browser.execute(() => {
      const rect = document.querySelector('[data-testid="vehicle-name-field"]')!.getBoundingClientRect();
      return { x: Math.round(rect.x + rect.width / 2), y: Math.round(rect.y + rect.height / 2) };
    });
    x('xdotool', ['windowactivate', '--sync', window]);
    x('xdotool', ['mousemove', '--sync', String(left + box.x), String(top + box.y), 'click', '1']);
    await browser.waitUntil(() => browser.execute(() => document.activeElement?.id === 'vehicle-name'), { timeout: 5000 });
    x('xdotool', ['key', '--delay', '60', 'ctrl+a', 'ctrl+c', 'End', 'ctrl+v']);
    await browser.waitUntil(async () => (await field.getValue()) === 'Mein FahrzeugMein Fahrzeug', {
      timeout: 10_000,
      timeoutMsg: 'the copied name was not pasted',
    });
    // Text fields offer nothing typed into forms elsewhere.
    const fields = await browser.execute(() =>
      [...document.querySelectorAll('input:not([type="file"])')].map((input) => input.getAttribute('autocomplete')),
    );
    expect(fields.length).toBeGreaterThan(0);
    expect(new Set(fields)).toEqual(new Set(['off']));
  });
});
