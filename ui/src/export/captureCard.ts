import type DomToImage from 'dom-to-image-more';
import type { Raster } from './buildReportPdf';
import { CAPTURE_SCALE, rasterSize } from './rasterSize';

/** Fill of the raster and stand-in for the card's own background. */
export const CAPTURE_BACKGROUND = '#050505';

/** Set on the card while its styles are copied (see theme.css, contrast themes). */
const CAPTURING = 'data-capturing';

/**
 * Draws `card` as it is shown now into a raster of ⌊2W⌋ × ⌊2H⌋ pixels, W × H being
 * its border box in CSS pixels. The raster is filled with the capture background
 * first and the card's own background is replaced by it, so the rounded corners
 * show the fill and every pixel is opaque. The drop shadow lies outside the border
 * box and is left out.
 *
 * The renderer turns the card into an SVG picture; we paint that onto a canvas of
 * our own, kept in main memory (`willReadFrequently`), because reading the pixels
 * back from the renderer's own, GPU-backed canvas costs several times as long.
 */
export async function captureCard(domToImage: typeof DomToImage, card: HTMLElement): Promise<Raster> {
  const { width, height } = card.getBoundingClientRect();
  // The renderer copies the computed styles. Under a contrast theme the card shows lighter axis
  // titles than usual; this mark turns them back while the styles are copied, so the report never
  // depends on the theme of the machine that exports it.
  card.setAttribute(CAPTURING, '');
  let svgUrl: string;
  try {
    svgUrl = await domToImage.toSvg(card, {
      width,
      height,
      bgcolor: CAPTURE_BACKGROUND,
      style: { boxShadow: 'none' },
      // The stylesheet loads no fonts and the card holds no pictures: nothing to embed.
      disableEmbedFonts: true,
      disableInlineImages: true,
    });
  } finally {
    card.removeAttribute(CAPTURING);
  }
  const picture = new Image();
  picture.src = svgUrl;
  await picture.decode();

  const size = rasterSize(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d', { willReadFrequently: true })!;
  context.fillStyle = CAPTURE_BACKGROUND;
  context.fillRect(0, 0, size.width, size.height);
  context.scale(CAPTURE_SCALE, CAPTURE_SCALE);
  context.drawImage(picture, 0, 0, width, height);
  return context.getImageData(0, 0, size.width, size.height);
}
