import type { jsPDF } from 'jspdf';
import { measureStep } from './measureStep';

/** Pixels of a capture, four bytes per pixel (red, green, blue, alpha), rows top to bottom. */
export interface Raster {
  data: Uint8ClampedArray;
  width: number;
  height: number;
}

/** A4 landscape in millimetres; the image covers the whole page. */
const PAGE_WIDTH_MM = 297;
const PAGE_HEIGHT_MM = 210;

/**
 * Writes the report: one A4 landscape page holding `raster` stretched over it.
 *
 * The pixels go into the writer as they are, not through a PNG: no encode and
 * decode round trip, and the stored samples are exactly the raster's. The writer
 * stores them uncompressed as DeviceRGB and drops the alpha channel, so the raster
 * must be opaque (the capture paints onto an opaque fill first).
 */
export function buildReportPdf(JsPdf: typeof jsPDF, raster: Raster): ArrayBuffer {
  const doc = new JsPdf({ orientation: 'landscape', unit: 'mm', format: 'a4' });
  // A fixed alias skips hashing several megabytes of pixels to name the image.
  measureStep('export:image', () =>
    doc.addImage(raster, 'RGBA', 0, 0, PAGE_WIDTH_MM, PAGE_HEIGHT_MM, 'card', 'NONE'),
  );
  return measureStep('export:write', () => doc.output('arraybuffer'));
}
