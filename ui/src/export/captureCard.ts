import type DomToImage from 'dom-to-image-more';
import type { Raster } from './buildReportPdf';
import { CAPTURE_SCALE } from './rasterSize';

/** Fill of the raster and stand-in for the card's own background. */
export const CAPTURE_BACKGROUND = '#050505';

/**
 * Draws `card` as it is shown now into a raster of ⌊2W⌋ × ⌊2H⌋ pixels, W × H being
 * its border box in CSS pixels. The raster is filled with the capture background
 * first, and the card's own background is replaced by it, so the rounded corners
 * show the fill and every pixel is opaque. The drop shadow lies outside the border
 * box and is left out.
 */
export async function captureCard(domToImage: typeof DomToImage, card: HTMLElement): Promise<Raster> {
  const { width, height } = card.getBoundingClientRect();
  const canvas = await domToImage.toCanvas(card, {
    width,
    height,
    scale: CAPTURE_SCALE,
    bgcolor: CAPTURE_BACKGROUND,
    style: { boxShadow: 'none' },
    // The stylesheet loads no fonts and the card holds no pictures: nothing to embed.
    disableEmbedFonts: true,
    disableInlineImages: true,
  });
  // The canvas truncates each side of 2W × 2H to whole pixels.
  return canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height);
}
