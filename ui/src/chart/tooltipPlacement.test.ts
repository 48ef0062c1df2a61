import { describe, expect, it } from 'vitest';
import { tooltipPlacement } from './tooltipPlacement';

describe('tooltipPlacement', () => {
  const plot = { x0: 80, x1: 550, y0: 20, y1: 430 };
  it.each([
    ['right of and below the point', 200, 100, 150, 120, 210, 110],
    ['fits exactly at the right edge', 390, 100, 150, 120, 400, 110],
    ['flips left at the right edge', 391, 100, 150, 120, 231, 110],
    ['fits exactly at the bottom edge', 200, 300, 150, 120, 210, 310],
    ['flips up at the bottom edge', 200, 301, 150, 120, 210, 171],
    ['flipped left but kept inside the left edge', 150, 100, 500, 120, 80, 110],
    ['flipped up but kept below the top edge', 200, 100, 150, 400, 210, 20],
    ['flips both ways', 540, 420, 150, 120, 380, 290],
  ])('%s', (_name, px, py, w, h, left, top) => {
    expect(tooltipPlacement(px, py, w, h, plot)).toEqual({ left, top });
  });
});
