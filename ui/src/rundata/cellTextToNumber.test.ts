import { describe, expect, it } from 'vitest';
import { cellSpanToNumber, cellTextToNumber } from './cellTextToNumber';
import { parseRunText } from './readRunFile';

describe('cell to number', () => {
  it.each<[string, number]>([
    [' 2500 ', 2500],
    ['+2500', 2500],
    ['2.5e3', 2500],
    ['0x9C4', 2500],
    ['0o4704', 2500],
    ['0b100111000100', 2500],
    ['.5', 0.5],
    ['1.', 1],
    ['1.500', 1.5],
    ['\u00a02500\u2028', 2500],
    ['2500 rpm', 0],
    ['2.500,0', 0],
    ['150,5', 0],
    ['n/a', 0],
    ['-0x10', 0],
    ['true', 1],
    ['TRUE', 1],
    ['True', 0],
    ['false', 0],
    ['Infinity', Infinity],
    ['-Infinity', -Infinity],
    ['1e400', Infinity],
    ['-0', 0],
    ['', 0],
    ['2024-01-01T10:00Z', Date.UTC(2024, 0, 1, 10)],
    ['2024-01-01T10:00:30.5+01:00', Date.UTC(2024, 0, 1, 9, 0, 30, 500)],
    ['2024-02-29T00:00:00Z', Date.UTC(2024, 1, 29)],
    ['2024-02-30T10:00Z', 0],
    ['2024-12-31T24:00Z', Date.UTC(2025, 0, 1)],
    ['2024-01-01T24:00:01Z', 0],
    ['2024-01-01T24:00:00.5Z', 0],
    ['2023-02-29T10:00Z', 0],
    ['2024-13-01T10:00Z', 0],
    ['2024-01-01T10:00', 0],
    [' 2024-01-01T10:00Z', 0],
  ])('%j gives %d', (cell, expected) => {
    expect(Object.is(cellTextToNumber(cell), expected)).toBe(true);
    // The same cell as a file's power column, behind a speed and torque that keep the row.
    const [point] = parseRunText(`rpm;torque;power\n1000;1;${cell}`) ?? [];
    expect(Object.is(point?.power, expected)).toBe(true);
  });
});

describe('cell span to number', () => {
  /** Deterministic pseudo-random numbers in [0, 1). */
  let seed = 12345;
  const random = () => ((seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 4294967296);
  const digits = (n: number) => Array.from({ length: n }, () => Math.floor(random() * 10)).join('');

  it('reads a span of a longer text as the same cell on its own', () => {
    // Plain decimals around the exact limits (15 significant digits, 22 fraction digits), and
    // cells that leave the short route: exponents, blanks, signs alone, two points.
    const cells = ['0', '-0', '+0.0', '007', '1.', '.5', '-.5', '.', '-', '+', '', '1.2.3', '1e3', ' 1', '1 ', '0x10', '12a'];
    for (let i = 0; i < 20_000; i++) {
      const whole = digits(Math.floor(random() * 18));
      const fraction = random() < 0.7 ? `.${digits(Math.floor(random() * 25))}` : '';
      const sign = ['', '-', '+'][Math.floor(random() * 3)];
      cells.push(`${sign}${whole}${fraction}`);
    }
    for (const cell of cells) {
      const text = `;${cell};`;
      expect([cell, cellSpanToNumber(text, 1, 1 + cell.length)]).toEqual([cell, cellTextToNumber(cell)]);
    }
  });
});
