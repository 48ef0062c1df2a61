import { describe, expect, it } from 'vitest';
import type { RunPoint } from './runPoint';
import { sortBySpeed } from './sortBySpeed';

/** Deterministic pseudo-random numbers in [0, 1). */
let seed = 99;
const random = () => ((seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0) / 4294967296);

// Each point carries its file position in `torque`, so a stable order can be checked exactly.
const shapes: [string, (i: number, n: number) => number][] = [
  ['random with many equal speeds', () => Math.floor(random() * 20) * 100],
  ['sorted', (i) => i],
  ['reversed', (i, n) => n - i],
  ['nearly sorted, as a jittery log', (i) => i + random() * 300],
  ['all equal', () => 1000],
  ['infinite speeds among finite ones', () => (random() < 0.2 ? Infinity : Math.floor(random() * 50))],
];

describe('sortBySpeed', () => {
  it.each(shapes)('%s', (_, speed) => {
    for (const n of [0, 1, 2, 31, 32, 33, 65, 1000, 5000]) {
      const points: RunPoint[] = Array.from({ length: n }, (_, i) => ({ rpm: speed(i, n), torque: i, power: 1 }));
      const expected = [...points].sort((a, b) => (a.rpm === b.rpm ? 0 : a.rpm - b.rpm));
      sortBySpeed(points);
      expect(points).toEqual(expected);
    }
  });
});
