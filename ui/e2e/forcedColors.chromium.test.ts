// Windows contrast themes, as WebView2 draws them: Chromium's forced colours, emulated through the
// DevTools protocol in the light and the dark scheme, on the built web document with the sample runs.
// Reads computed styles and the pixels of screenshots and of the exported reports.
//   TORKVANE_DIST=<folder>   the web document to test (default ui/dist), e.g. an older build to compare
//   TORKVANE_SHOTS=<folder>  keeps the screenshots and reports there, to be looked at
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { decode } from 'fast-png';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { reportPdfFacts } from '../test-support/reportPdfFacts';
import { openChromium, type ChromiumPage } from './chromium';
import { loadBaseRun, loadTuningRun, waitForDownload } from './harness';

/** The web document under test; point it at another build to measure that one. */
const DIST = resolve(process.env.TORKVANE_DIST ?? new URL('../dist', import.meta.url).pathname);
const SAMPLES = new URL('../../samples/', import.meta.url).pathname;
const RUN_COLORS = ['#00E5FF', '#FF3366', '#FFD700'];
const BASE_COLOR = '#9CA3AF';
const REPORT = 'Mein_Fahrzeug_Dyno.pdf';
const SCHEMES = ['light', 'dark'] as const;
type Scheme = (typeof SCHEMES)[number];

/** Saves a screenshot into $TORKVANE_SHOTS, when set, to be looked at. */
function keep(name: string, bytes: Buffer): void {
  if (process.env.TORKVANE_SHOTS) writeFileSync(join(process.env.TORKVANE_SHOTS, name), bytes);
}

type Rgba = [number, number, number, number];

/** "rgb(…)"/"rgba(…)" as computed, or "#rrggbb". */
function parseColor(text: string): Rgba {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (hex) return [parseInt(hex[1], 16), parseInt(hex[2], 16), parseInt(hex[3], 16), 1];
  const rgb = /^rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)(?:,\s*([\d.]+))?\)$/.exec(text);
  if (!rgb) throw new Error(`not a colour: ${text}`);
  return [Number(rgb[1]), Number(rgb[2]), Number(rgb[3]), rgb[4] === undefined ? 1 : Number(rgb[4])];
}

/** `top` at `alpha` over the opaque `ground`. */
function over(top: Rgba, alpha: number, ground: Rgba): Rgba {
  const a = top[3] * alpha;
  return [0, 1, 2].map((i) => top[i] * a + ground[i] * (1 - a)).concat(1) as Rgba;
}

function luminance([r, g, b]: number[]): number {
  const lin = (c: number) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

/** WCAG contrast ratio of two opaque colours. */
function contrast(a: number[], b: number[]): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const round2 = (n: number) => Math.round(n * 100) / 100;

interface Shot {
  width: number;
  pixel(x: number, y: number): Rgba;
}

async function screenshot(page: ChromiumPage): Promise<Shot & { png: Buffer }> {
  const png = Buffer.from(await page.browser.takeScreenshot(), 'base64');
  const image = decode(png);
  const channels = image.channels;
  return {
    png,
    width: image.width,
    pixel: (x, y) => {
      const at = (Math.round(y) * image.width + Math.round(x)) * channels;
      return [image.data[at], image.data[at + 1], image.data[at + 2], 1];
    },
  };
}

async function emulate(page: ChromiumPage, scheme: Scheme | null): Promise<void> {
  const features = scheme ? [{ name: 'forced-colors', value: 'active' }, { name: 'prefers-color-scheme', value: scheme }] : [];
  await page.cdp('Emulation.setEmulatedMedia', { media: '', features });
  // The controls' colour transitions (150 ms) end, and the new colours are painted.
  await page.browser.pause(400);
  await page.browser.executeAsync((done: () => void) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
}

/** The report's image samples, exported through the export button as the user does it. */
interface Report {
  width: number;
  height: number;
  samples: Uint8Array;
}

async function exportReport(page: ChromiumPage, downloads: string, keepAs: string): Promise<Report> {
  const { browser } = page;
  const button = browser.$('[data-testid="export-button"]');
  await button.click();
  const path = await waitForDownload(downloads, REPORT, 60_000);
  const bytes = readFileSync(path);
  keep(keepAs, bytes);
  const { image } = reportPdfFacts(bytes);
  rmSync(path);
  await browser.waitUntil(() => button.isEnabled(), { timeout: 30_000, timeoutMsg: 'the export did not end' });
  return image;
}

/** Style facts of the page, read in the page. */
interface Facts {
  forced: boolean;
  scheme: boolean;
  canvasText: string;
  grayText: string;
  pageBackground: string;
  dots: { kind: string; background: string; outlineStyle: string; outlineWidth: number; outlineColor: string; x: number; y: number; top: number; ground: string }[];
  plot: string;
  plotAt: { x: number; y: number };
  curves: { key: string; stroke: string; opacity: number }[];
  labels: { text: string; fill: string }[];
  titles: { text: string; fill: string }[];
  tabs: { active: boolean; background: string; color: string; border: string; x: number; y: number }[];
  buttons: { name: string; borderStyle: string; borderWidth: number; borderColor: string; ground: string; disabled: boolean; color: string; opacity: string }[];
}

function readFacts(page: ChromiumPage, scheme: string): Promise<Facts> {
  return page.browser.execute((scheme: string) => {
    const css = (el: Element) => getComputedStyle(el);
    const probe = (color: string) => {
      const span = document.createElement('span');
      span.style.color = color;
      document.body.append(span);
      const value = css(span).color;
      span.remove();
      return value;
    };
    /** The first opaque background at or behind the element. */
    const ground = (el: Element | null): string => {
      for (; el; el = el.parentElement) {
        const bg = css(el).backgroundColor;
        if (!/rgba\(.*, 0\)$/.test(bg) && bg !== 'transparent' && !/rgba\(.*, 0\.\d+\)$/.test(bg)) return bg;
      }
      return css(document.body).backgroundColor;
    };
    const centre = (el: Element) => {
      const r = el.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, top: r.top };
    };
    const card = document.querySelector('[data-testid="chart-card"]')!;
    const cardBox = card.getBoundingClientRect();
    return {
      forced: matchMedia('(forced-colors: active)').matches,
      scheme: matchMedia(`(prefers-color-scheme: ${scheme})`).matches,
      canvasText: probe('CanvasText'),
      grayText: probe('GrayText'),
      pageBackground: css(document.body).backgroundColor,
      dots: [...document.querySelectorAll('.dot')].map((dot) => ({
        kind: dot.closest('.legend-chip') ? 'legend' : dot.classList.contains('dot--base') ? 'base card' : 'run card',
        background: css(dot).backgroundColor,
        outlineStyle: css(dot).outlineStyle,
        outlineWidth: parseFloat(css(dot).outlineWidth),
        outlineColor: css(dot).outlineColor,
        ...centre(dot),
        ground: ground(dot.parentElement),
      })),
      plot: css(card).backgroundColor,
      // In the card's padding, left of the power axis's labels: plain card ground.
      plotAt: { x: cardBox.left + 8, y: cardBox.top + cardBox.height / 2 },
      curves: [...document.querySelectorAll('.chart-series-lines path, .chart-hover line, .chart-hover circle')].map((el) => {
        let opacity = Number(css(el).strokeOpacity);
        for (let up: Element | null = el; up && up !== card; up = up.parentElement) opacity *= Number(css(up).opacity);
        const key = el.getAttribute('data-key') ?? el.closest('[data-key]')?.getAttribute('data-key') ?? el.getAttribute('class') ?? el.tagName;
        return { key: `${el.tagName} ${key}`, stroke: el.tagName === 'circle' ? css(el).fill : css(el).stroke, opacity: el.tagName === 'circle' ? 1 : opacity };
      }),
      labels: [...document.querySelectorAll('.chart-x-label, .chart-y-label')].map((el) => ({ text: el.textContent!, fill: css(el).fill })),
      titles: [...document.querySelectorAll('.chart-axis-title')].map((el) => ({ text: el.textContent!, fill: css(el).fill })),
      tabs: [...document.querySelectorAll('[role="tab"]')].map((tab) => {
        const r = tab.getBoundingClientRect();
        return {
          active: tab.getAttribute('aria-selected') === 'true',
          background: css(tab).backgroundColor,
          color: css(tab).color,
          border: css(tab).borderTopColor,
          x: r.left + 4,
          y: r.top + r.height / 2,
        };
      }),
      buttons: [...document.querySelectorAll('button')]
        .filter((b) => b.getClientRects().length > 0)
        .map((b) => ({
          name: b.getAttribute('aria-label') ?? b.textContent!.trim(),
          borderStyle: css(b).borderTopStyle,
          borderWidth: parseFloat(css(b).borderTopWidth),
          borderColor: css(b).borderTopColor,
          ground: ground(b.parentElement),
          disabled: b.disabled,
          color: css(b).color,
          opacity: css(b).opacity,
        })),
    };
  }, scheme) as Promise<Facts>;
}

/** Each curve's (and hover mark's) contrast against the plot's ground. */
function curveContrasts(facts: Facts): { key: string; ratio: number }[] {
  const plot = parseColor(facts.plot);
  return facts.curves.map(({ key, stroke, opacity }) => ({ key, ratio: contrast(over(parseColor(stroke), opacity, plot), plot) }));
}

/** How many pixels of two reports' images differ. */
function differingPixels(a: Report, b: Report): number {
  let differ = 0;
  for (let i = 0; i < a.samples.length; i += 3) {
    if (a.samples[i] !== b.samples[i] || a.samples[i + 1] !== b.samples[i + 1] || a.samples[i + 2] !== b.samples[i + 2]) differ += 1;
  }
  return differ;
}

describe('contrast themes (forced colours) in Chromium', () => {
  let page: ChromiumPage;
  const downloads = mkdtempSync(join(tmpdir(), 'torkvane-forced-colours-'));
  let normalShot: Buffer;
  let normalReport: Report;
  const figures: string[] = [];

  beforeAll(async () => {
    if (!existsSync(join(DIST, 'index.html'))) throw new Error(`no built web document in ${DIST}`);
    page = await openChromium(DIST, downloads);
  }, 60_000);

  afterAll(async () => {
    await page?.close();
    rmSync(downloads, { recursive: true, force: true });
    if (figures.length) console.log(`Contrast under forced colours (${DIST}):\n  ${figures.join('\n  ')}`);
  });

  it('loads the sample runs', async () => {
    const { browser } = page;
    await loadBaseRun(browser, join(SAMPLES, 'base-stock.csv'));
    for (const name of ['tuning-stage1.csv', 'tuning-stage2.csv', 'tuning-stage3.csv']) await loadTuningRun(browser, join(SAMPLES, name));
    // The draw-in ends, and the pointer leaves the buttons: the page is at rest.
    await browser.action('pointer').move({ x: 5, y: 5 }).perform();
    await browser.pause(1800);
    normalShot = (await screenshot(page)).png;
    keep('normal.png', normalShot);
    normalReport = await exportReport(page, downloads, 'normal-report.pdf');
    // Inside the card's border: its ground, replaced by the capture's.
    const at = (Math.floor(normalReport.height / 2) * normalReport.width + 8) * 3;
    expect([...normalReport.samples.subarray(at, at + 3)]).toEqual([5, 5, 5]);
    expect(await browser.$$('[data-testid="tuning-count-row"]').length).toBe(3);
  }, 90_000);

  describe.each(SCHEMES)('%s scheme', (scheme) => {
    let facts: Facts;
    let shot: Shot & { png: Buffer };

    beforeAll(async () => {
      await emulate(page, scheme);
      // The hover line and dots: the pointer in the middle of the plot.
      const chart = page.browser.$('[data-testid="power-torque-chart"]');
      await chart.moveTo();
      await page.browser.waitUntil(() => page.browser.$('.chart-hover__line').isExisting(), { timeout: 5_000 });
      facts = await readFacts(page, scheme);
      shot = await screenshot(page);
      keep(`forced-${scheme}.png`, shot.png);
    }, 30_000);

    afterAll(async () => {
      await page.browser.action('pointer').move({ x: 5, y: 5 }).perform();
      await emulate(page, null);
    });

    it('really shows forced colours: the media query holds and the page takes the theme colours', () => {
      expect(facts.forced).toBe(true);
      expect(facts.scheme).toBe(true);
      expect(facts.pageBackground).not.toBe('rgb(5, 5, 5)');
      const ground = parseColor(facts.pageBackground);
      expect(contrast(parseColor(facts.canvasText), ground)).toBeGreaterThan(15);
    });

    it('keeps every run mark in its run colour, edged in the text colour', () => {
      const expected = {
        legend: [BASE_COLOR, ...RUN_COLORS],
        'base card': [BASE_COLOR],
        'run card': RUN_COLORS,
      } as Record<string, string[]>;
      for (const [kind, colours] of Object.entries(expected)) {
        const dots = facts.dots.filter((d) => d.kind === kind);
        expect(dots.map((d) => d.background), kind).toEqual(colours.map((c) => `rgb(${parseColor(c).slice(0, 3).join(', ')})`));
        for (const dot of dots) {
          expect(dot.outlineStyle).toBe('solid');
          expect(dot.outlineWidth).toBeGreaterThanOrEqual(1);
          expect(dot.outlineColor).toBe(facts.canvasText);
          // On screen: the run's colour in the middle, the edge just above it stands out from the ground.
          const middle = shot.pixel(dot.x, dot.y);
          const want = parseColor(dot.background);
          expect(Math.max(...[0, 1, 2].map((i) => Math.abs(middle[i] - want[i]))), `${kind} ${dot.background}: ${middle}`).toBeLessThanOrEqual(8);
          const edge = shot.pixel(dot.x, Math.floor(dot.top) - 1);
          expect(contrast(edge, parseColor(dot.ground)), `${kind} edge ${edge} on ${dot.ground}`).toBeGreaterThanOrEqual(3);
        }
      }
    });

    it('keeps every curve, the hover line and the dots at 3:1 against the plot, and its texts at 4.5:1', () => {
      // The plot's ground as computed is the ground on screen.
      const ground = shot.pixel(facts.plotAt.x, facts.plotAt.y);
      expect(contrast(ground, parseColor(facts.plot))).toBeLessThan(1.05);
      const curves = curveContrasts(facts);
      expect(curves.filter((c) => c.key.startsWith('path'))).toHaveLength(8);
      expect(curves.some((c) => c.key.includes('chart-hover__line'))).toBe(true);
      expect(curves.filter((c) => c.key.startsWith('circle')).length).toBeGreaterThan(0);
      const plot = parseColor(facts.plot);
      const texts = [...facts.labels, ...facts.titles].map(({ text, fill }) => ({ text, ratio: contrast(parseColor(fill), plot) }));
      const min = (list: { ratio: number }[]) => round2(Math.min(...list.map((c) => c.ratio)));
      figures.push(
        `${scheme}: curves ≥ ${min(curves.filter((c) => c.key.startsWith('path')))}, hover line ${min(curves.filter((c) => c.key.includes('hover__line')))}, ` +
          `dots ≥ ${min(curves.filter((c) => c.key.startsWith('circle')))}, tick labels ≥ ${min(texts.slice(0, facts.labels.length))}, ` +
          `axis titles ≥ ${min(texts.slice(facts.labels.length))} (plot ${facts.plot})`,
      );
      for (const { key, ratio } of curves) expect(ratio, key).toBeGreaterThanOrEqual(3);
      for (const { text, ratio } of texts) expect(ratio, text).toBeGreaterThanOrEqual(4.5);
    });

    it('tells the open tab apart from the other', () => {
      const [active, other] = [facts.tabs.find((t) => t.active)!, facts.tabs.find((t) => !t.active)!];
      expect(active.background).not.toBe(other.background);
      expect(contrast(parseColor(active.color), parseColor(active.background))).toBeGreaterThanOrEqual(4.5);
      const [a, o] = [shot.pixel(active.x, active.y), shot.pixel(other.x, other.y)];
      figures.push(`${scheme}: open tab ${a.slice(0, 3)} against the other ${o.slice(0, 3)}, ${round2(contrast(a, o))}:1`);
      expect(contrast(a, o)).toBeGreaterThanOrEqual(3);
    });

    it('gives every button a visible edge', () => {
      // Two tabs, add, three Clear, Löschen, export.
      expect(facts.buttons.length).toBe(8);
      for (const button of facts.buttons) {
        expect(button.borderStyle, button.name).not.toBe('none');
        expect(button.borderWidth, button.name).toBeGreaterThanOrEqual(1);
        expect(contrast(parseColor(button.borderColor), parseColor(button.ground)), button.name).toBeGreaterThanOrEqual(3);
      }
    });

    it('keeps the export button readable under the pointer', async () => {
      const { browser } = page;
      const button = browser.$('[data-testid="export-button"]');
      await button.moveTo();
      await browser.pause(400);
      const [color, background] = await browser.execute(() => {
        const style = getComputedStyle(document.querySelector('[data-testid="export-button"]')!);
        return [style.color, style.backgroundColor];
      });
      await browser.action('pointer').move({ x: 5, y: 5 }).perform();
      expect(contrast(parseColor(color), parseColor(background))).toBeGreaterThanOrEqual(4.5);
    });

    it.each([
      ['the open tab', '.tab--active'],
      ['the export button', '[data-testid="export-button"]'],
    ])('rings %s in the theme colours when it has the keyboard focus', async (_, selector) => {
      const { browser } = page;
      await browser.execute(() => (document.activeElement as HTMLElement | null)?.blur());
      let reached = false;
      for (let i = 0; i < 30 && !reached; i++) {
        await browser.keys(['Tab']);
        reached = await browser.execute((selector: string) => document.activeElement!.matches(selector), selector);
      }
      expect(reached, 'reached with Tab').toBe(true);
      // The control's transitions end.
      await browser.pause(300);
      const ring = await browser.execute(() => {
        const el = document.activeElement!;
        const style = getComputedStyle(el);
        let ground = el.parentElement!;
        while (getComputedStyle(ground).backgroundColor.startsWith('rgba') && ground.parentElement) ground = ground.parentElement;
        return [style.outlineStyle, style.outlineWidth, style.outlineColor, getComputedStyle(ground).backgroundColor];
      });
      const [style, width, color, ground] = ring;
      expect(style).toBe('solid');
      expect(parseFloat(width)).toBeGreaterThanOrEqual(2);
      expect(contrast(parseColor(color), parseColor(ground)), `${color} on ${ground}`).toBeGreaterThanOrEqual(3);
    });

    it('exports the same report as without forced colours, pixel for pixel', async () => {
      const report = await exportReport(page, downloads, `forced-${scheme}-report.pdf`);
      expect([report.width, report.height]).toEqual([normalReport.width, normalReport.height]);
      const differ = differingPixels(report, normalReport);
      figures.push(`${scheme}: report pixels that differ from the normal report: ${differ} of ${report.width * report.height}`);
      expect(differ).toBe(0);
      // The card shows its on-screen look again after the capture.
      expect(await page.browser.$('[data-capturing]').isExisting()).toBe(false);
    }, 90_000);
  });

  it('shows the workspace as before once forced colours are off again', async () => {
    await emulate(page, null);
    expect(await page.browser.execute(() => matchMedia('(forced-colors: active)').matches)).toBe(false);
    const afterPng = (await screenshot(page)).png;
    keep('normal-after.png', afterPng);
    const [before, after] = [decode(normalShot).data, decode(afterPng).data];
    expect(Buffer.from(after.buffer, after.byteOffset, after.byteLength).equals(Buffer.from(before.buffer, before.byteOffset, before.byteLength))).toBe(true);
    expect(differingPixels(await exportReport(page, downloads, 'normal-after-report.pdf'), normalReport)).toBe(0);
  }, 90_000);

  it('empties the workspace again', async () => {
    const { browser } = page;
    for (let left = 3; left > 0; left--) {
      await browser.$('[data-testid="tuning-count-row"] button').click();
      await browser.waitUntil(async () => (await browser.$$('[data-testid="tuning-count-row"]').length) === left - 1);
    }
    await browser.$('[data-testid="base-count-row"] button').click();
    await browser.$('[data-testid="base-upload"]').waitForExist();
    expect(await browser.$('[data-testid="export-button"]').isEnabled()).toBe(false);
  });

  it.each(SCHEMES)('draws the disabled export button in GrayText, not by opacity alone (%s)', async (scheme) => {
    await emulate(page, scheme);
    const facts = await readFacts(page, scheme);
    await emulate(page, null);
    const exportButton = facts.buttons.find((b) => b.name === 'PDF Exportieren')!;
    expect(exportButton.disabled).toBe(true);
    expect(exportButton.color).toBe(facts.grayText);
    expect(exportButton.opacity).toBe('1');
    expect(contrast(parseColor(exportButton.borderColor), parseColor(exportButton.ground))).toBeGreaterThanOrEqual(3);
  });
});
