/** Raster pixels per CSS pixel in each direction, whatever the display's scaling. */
export const CAPTURE_SCALE = 2;

export interface RasterSize {
  width: number;
  height: number;
}

/**
 * Pixel size of the capture of a box measured at `width` × `height` CSS pixels
 * (fractions allowed): each side scaled, then truncated to whole pixels.
 */
export function rasterSize(width: number, height: number): RasterSize {
  return {
    width: Math.floor(width * CAPTURE_SCALE),
    height: Math.floor(height * CAPTURE_SCALE),
  };
}
