import { describe, expect, it } from 'vitest';
import { rowUnderPointer } from './rowUnderPointer';

describe('rowUnderPointer', () => {
  const rows = [80, 315, 550]; // W = 640
  it.each([
    [0, 0],
    [80, 0],
    [197, 0],
    [197.5, 0], // exactly on the midpoint: the left row
    [198, 1],
    [432, 1],
    [432.5, 1],
    [433, 2],
    [550, 2],
    [900, 2],
  ])('x = %s selects row %s', (x, expected) => {
    expect(rowUnderPointer(x, rows)).toBe(expected);
  });

  it('uneven positions follow the midpoints', () => {
    const positions = [0, 10, 11, 100];
    expect([5, 6, 10.5, 11, 55.5, 56].map((x) => rowUnderPointer(x, positions))).toEqual([0, 1, 1, 2, 2, 3]);
  });

  it('a single row is always selected', () => {
    expect([-50, 0, 320, 5000].map((x) => rowUnderPointer(x, [320]))).toEqual([0, 0, 0, 0]);
  });

  it('agrees with a linear scan over many rows', () => {
    const positions = Array.from({ length: 121 }, (_, k) => 80 + (k * 1030) / 120);
    for (let x = 60; x <= 1130; x++) {
      let expected = positions.length - 1;
      for (let k = 0; k < positions.length - 1; k++) {
        if (x <= (positions[k] + positions[k + 1]) / 2) {
          expected = k;
          break;
        }
      }
      expect(rowUnderPointer(x, positions)).toBe(expected);
    }
  });
});
