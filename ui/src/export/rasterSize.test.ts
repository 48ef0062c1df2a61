import { describe, expect, it } from 'vitest';
import { rasterSize } from './rasterSize';

describe('rasterSize', () => {
  it.each([
    [400.75, 300.25, 801, 600],
    [816, 666, 1632, 1332],
    [400.5, 300.49, 801, 600],
    [0.4, 0.6, 0, 1],
    [1000, 600, 2000, 1200],
  ])('%f × %f CSS px gives %i × %i pixels', (w, h, rw, rh) => {
    expect(rasterSize(w, h)).toEqual({ width: rw, height: rh });
  });
});
