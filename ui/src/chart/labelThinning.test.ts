import { describe, expect, it } from 'vitest';
import { thinLabels, type TickLabel } from './labelThinning';

const across = (coords: number[], size: number): TickLabel[] => coords.map((coord) => ({ coord, size }));

describe('thinLabels', () => {
  it.each([
    // [name, ticks, start, end, expected [index, labelCoord][]]
    ['all fit', across([100, 200, 300], 50), 0, 400, [[0, 100], [1, 200], [2, 300]]],
    ['last pulled back to the far edge', across([100, 200, 390], 40), 0, 400, [[0, 100], [1, 200], [2, 380]]],
    ['gap of exactly 5 px keeps the label', across([100, 150], 45), 0, 400, [[0, 100], [1, 150]]],
    ['gap of 4 px drops the left label', across([100, 149], 45), 0, 400, [[1, 149]]],
    [
      'gap measured from the label kept last',
      across([0 + 30, 60, 90, 120, 150], 40),
      0,
      400,
      [[0, 30], [2, 90], [4, 150]],
    ],
    ['first label outside the near edge is dropped', across([10, 200], 40), 0, 400, [[1, 200]]],
    ['last label wider than the box is dropped', across([200], 500), 0, 400, []],
    ['single tick in the middle', across([200], 60), 0, 400, [[0, 200]]],
    [
      'vertical axis walks from the top down',
      across([330, 250, 170, 90, 20], 19),
      350,
      0,
      [[0, 330], [1, 250], [2, 170], [3, 90], [4, 20]],
    ],
    ['vertical: top label pulled down into the box', across([330, 175, 5], 19), 350, 0, [[0, 330], [1, 175], [2, 9.5]]],
    ['vertical crowded keeps every other label', across([100, 85, 70, 55, 40], 19), 350, 0, [[0, 100], [2, 70], [4, 40]]],
  ] as const)('%s', (_name, ticks, start, end, expected) => {
    const shown = thinLabels(ticks, start, end).map((s) => [s.index, s.labelCoord]);
    expect(shown).toEqual(expected);
  });

  it('always keeps the right-most label when it fits the box', () => {
    for (let width = 200; width <= 1200; width += 37) {
      const n = 120;
      const ticks = across(Array.from({ length: n }, (_, k) => 80 + (k * (width - 170)) / (n - 1)), 62);
      const shown = thinLabels(ticks, 0, width);
      expect(shown.at(-1)?.index).toBe(n - 1);
      for (let i = 1; i < shown.length; i++) {
        expect(shown[i].labelCoord - 31 - (shown[i - 1].labelCoord + 31)).toBeGreaterThanOrEqual(5);
      }
    }
  });
});
