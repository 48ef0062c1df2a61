import { jsPDF } from 'jspdf';
import { afterEach, describe, expect, it } from 'vitest';
import { buildReportPdf } from './buildReportPdf';
import type { Raster } from './buildReportPdf';
import { pdfDateOf, reportPdfFacts, rgbOf } from '../../test-support/reportPdfFacts';

// Node's Date follows process.env.TZ as soon as it is assigned.
declare const process: { env: Record<string, string | undefined> };

/** A small opaque raster whose pixels all differ, so any reordering shows. */
function testRaster(width: number, height: number): Raster {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let p = 0; p < width * height; p++) {
    data.set([(p * 37) % 256, (p * 11 + 3) % 256, 255 - (p % 256), 255], p * 4);
  }
  return { data, width, height };
}

function build(raster: Raster) {
  return reportPdfFacts(new Uint8Array(buildReportPdf(jsPDF, raster)));
}

describe('buildReportPdf', () => {
  const savedTz = process.env.TZ;
  afterEach(() => {
    process.env.TZ = savedTz;
  });

  it('writes the report file table', () => {
    const raster = testRaster(7, 5);
    const before = new Date();
    const facts = build(raster);
    const after = new Date();

    expect(facts.header).toBe('%PDF-1.3\n%\xBA\xDF\xAC\xE0\n');
    expect(facts.pageCount).toBe(1);
    expect(facts.mediaBox).toHaveLength(4);
    [0, 0, 841.89, 595.28].forEach((v, i) => expect(facts.mediaBox[i]).toBeCloseTo(v, 9));

    expect(facts.xObjectNames).toHaveLength(1);
    expect(facts.image.keys).toEqual([
      'BitsPerComponent',
      'ColorSpace',
      'Height',
      'Length',
      'Subtype',
      'Type',
      'Width',
    ]);
    expect(facts.image).toMatchObject({ width: 7, height: 5, colorSpace: 'DeviceRGB', bitsPerComponent: 8 });
    expect(facts.image.samples).toEqual(rgbOf(raster.data));

    expect(facts.content.keys).toEqual(['Length']);
    // 297 × 210 mm at the top-left corner: x from 0, y from 595.28 − 210 mm.
    const [a, b, c, d, e, f] = facts.content.imageMatrix;
    expect([b, c, e]).toEqual([0, 0, 0]);
    expect(a).toBeCloseTo((297 * 72) / 25.4, 9);
    expect(d).toBeCloseTo((210 * 72) / 25.4, 9);
    expect(f).toBeCloseTo(595.28 - (210 * 72) / 25.4, 9);

    expect(facts.info.keys).toEqual(['CreationDate', 'Producer']);
    expect(facts.info.producer).toBe('jsPDF 4.2.1');
    expect([pdfDateOf(before), pdfDateOf(after)]).toContain(facts.info.creationDate);

    expect(facts.catalog).toEqual({
      openActionTargetsPage: true,
      openActionRest: ['/FitH', null],
      pageLayout: 'OneColumn',
    });

    expect(facts.ids.hex).toEqual([true, true]);
    expect(facts.ids.values[0]).toMatch(/^[0-9A-F]{32}$/);
    expect(facts.ids.values[1]).toBe(facts.ids.values[0]);
  });

  it('stores a non-square raster row by row, unstretched in its samples', () => {
    const raster = testRaster(3, 8);
    const facts = build(raster);
    expect([facts.image.width, facts.image.height]).toEqual([3, 8]);
    expect(facts.image.samples).toEqual(rgbOf(raster.data));
  });

  it('draws a fresh /ID for every document', () => {
    const raster = testRaster(2, 2);
    const ids = new Set(Array.from({ length: 5 }, () => build(raster).ids.values[0]));
    expect(ids.size).toBe(5);
  });

  it.each([
    ['UTC', "-00'00'"],
    ['Europe/Berlin', "+01'00'"],
    ['America/New_York', "-05'00'"],
    ['America/St_Johns', "-03'30'"],
    ['Asia/Kathmandu', "+05'45'"],
    ['Pacific/Kiritimati', "+14'00'"],
    ['Etc/GMT+12', "-12'00'"],
  ])('writes the creation date in local time of %s, offset %s', (zone, offset) => {
    process.env.TZ = zone;
    const before = new Date();
    const { creationDate } = build(testRaster(1, 1)).info;
    const after = new Date();
    expect(creationDate.endsWith(offset)).toBe(true);
    expect(creationDate).toMatch(/^D:\d{14}[+-]\d\d'\d\d'$/);
    expect([pdfDateOf(before), pdfDateOf(after)]).toContain(creationDate);
  });
});
