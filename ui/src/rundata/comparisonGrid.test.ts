import { describe, expect, it } from 'vitest';
import { buildComparisonGridByScan } from '../../test-support/comparisonGridByScan';
import { bucketOf, buildComparisonGrid } from './comparisonGrid';
import type { GridRow } from './gridRow';
import type { RunPoint } from './runPoint';

const pts = (...rows: [number, number, number][]): RunPoint[] => rows.map(([rpm, torque, power]) => ({ rpm, torque, power }));
const builders = [
  ['binary search', buildComparisonGrid],
  ['plain scan', buildComparisonGridByScan],
] as const;

describe('bucketOf', () => {
  it.each<[number, number]>([
    [0.1, 0],
    [49, 0],
    [49.99999999999999, 0],
    [50, 100],
    [1049, 1000],
    [1050, 1100],
    [1149, 1100],
    [1150, 1200],
    // The quotient rounds to exactly 10.5 in floating point, but the speed is below 1050.
    [1049.9999999999998, 1000],
    [1149.9999999999998, 1100],
    [-50, 0],
    [-50.00000000000001, -100],
    [2 ** 53 + 2, 9007199254741000],
    [Infinity, Infinity],
  ])('%d rpm falls into %d', (rpm, bucket) => {
    expect(bucketOf(rpm)).toBe(bucket);
  });

  it('agrees with exact rounding of the quotient for speeds near every halfway point', () => {
    for (let k = 0; k < 3000; k++) {
      const edge = k * 100 + 50;
      for (const rpm of [edge, edge - Number.EPSILON * edge, edge + Number.EPSILON * edge]) {
        const below = rpm < edge;
        expect(bucketOf(rpm)).toBe(below ? k * 100 : (k + 1) * 100);
      }
    }
  });
});

describe.each(builders)('comparison grid by %s', (_, build) => {
  it('lines up the worked example', () => {
    const base = pts([1000, 150, 80], [1040, 152, 82], [1100, 155, 85], [1210, 160, 90]);
    const tuned = [[], pts([1000, 170, 95], [1300, 180, 100])];
    expect(build(base, tuned)).toEqual<GridRow[]>([
      { rpm: 1000, oriTorque: 150, oriPower: 80, tunedTorque_1: 170, tunedPower_1: 95 },
      { rpm: 1100, oriTorque: 150, oriPower: 80, tunedTorque_1: 170, tunedPower_1: 95 },
      { rpm: 1200, oriTorque: 155, oriPower: 85, tunedTorque_1: 180, tunedPower_1: 100 },
      { rpm: 1300, oriTorque: 160, oriPower: 90, tunedTorque_1: 180, tunedPower_1: 100 },
    ]);
  });

  it.each<[string, RunPoint[], RunPoint[][], GridRow[]]>([
    ['nothing loaded', [], [], []],
    ['only empty tuning runs', [], [[], []], []],
    [
      'window ends are excluded',
      pts([1000, 150, 80]),
      [pts([1150, 170, 95])],
      [
        { rpm: 1000, oriTorque: 150, oriPower: 80 },
        { rpm: 1200, tunedTorque_0: 170, tunedPower_0: 95 },
      ],
    ],
    ['a base run with zero torque only', pts([1000, 0, 80], [2000, 0, 90]), [[]], []],
    [
      'zero-torque base rows stay where a tuning run matches',
      pts([1000, 0, 80], [2000, 0, 90]),
      [pts([2000, 200, 120])],
      [{ rpm: 2000, oriTorque: 0, oriPower: 90, tunedTorque_0: 200, tunedPower_0: 120 }],
    ],
    [
      'negative and infinite base torque count as not 0',
      pts([1000, -1, 0], [2000, Infinity, 5]),
      [],
      [
        { rpm: 1000, oriTorque: -1, oriPower: 0 },
        { rpm: 2000, oriTorque: Infinity, oriPower: 5 },
      ],
    ],
    [
      'only tuning runs',
      [],
      [[], pts([1000, 170, 0])],
      [{ rpm: 1000, tunedTorque_1: 170, tunedPower_1: 0 }],
    ],
    [
      'below 50 rpm into bucket 0, its lowest point below 150',
      pts([10, 1, 1], [49, 2, 2], [140, 3, 3]),
      [pts([120, 4, 4])],
      [
        { rpm: 0, oriTorque: 1, oriPower: 1, tunedTorque_0: 4, tunedPower_0: 4 },
        { rpm: 100, oriTorque: 1, oriPower: 1, tunedTorque_0: 4, tunedPower_0: 4 },
      ],
    ],
    [
      'equal speeds: the first in the run supplies the values',
      pts([1000, 1, 1], [1000, 2, 2]),
      [],
      [{ rpm: 1000, oriTorque: 1, oriPower: 1 }],
    ],
    [
      'infinite speeds take no part',
      pts([1000, 150, 80], [Infinity, 1, 1]),
      [pts([Infinity, 2, 2])],
      [{ rpm: 1000, oriTorque: 150, oriPower: 80 }],
    ],
    [
      'a cleared first tuning run keeps the second under its own index',
      [],
      [[], pts([3000, 300, 200])],
      [{ rpm: 3000, tunedTorque_1: 300, tunedPower_1: 200 }],
    ],
    [
      'gaps get no buckets',
      pts([1000, 1, 1], [5000, 2, 2]),
      [],
      [
        { rpm: 1000, oriTorque: 1, oriPower: 1 },
        { rpm: 5000, oriTorque: 2, oriPower: 2 },
      ],
    ],
  ])('%s', (_, base, tuned, expected) => {
    expect(build(base, tuned)).toEqual(expected);
  });
});

describe('binary search against the plain scan', () => {
  // A small deterministic generator, so a failure can be replayed from its seed.
  function random(seed: number): () => number {
    let s = seed >>> 0;
    return () => {
      s = (s + 0x6d2b79f5) >>> 0;
      let t = s;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }

  function randomRun(next: () => number): RunPoint[] {
    const length = Math.floor(next() * 40);
    const start = next() * 3000;
    const spread = [1, 10, 50, 150, 400][Math.floor(next() * 5)];
    const points: RunPoint[] = [];
    for (let i = 0; i < length; i++) {
      const roll = next();
      // Speeds on and next to window edges and halfway points, repeats, and the odd infinity.
      const rpm =
        roll < 0.05 ? Infinity
        : roll < 0.25 ? Math.round((start + next() * spread * 10) / 50) * 50 + [0, -1e-9, 1e-9][Math.floor(next() * 3)]
        : roll < 0.5 ? start + next() ** 6 * spread * 10 // bunched at the low end
        : start + next() * spread * 10;
      const torque = next() < 0.2 ? 0 : Math.round(next() * 300);
      points.push({ rpm, torque, power: Math.round(next() * 200) });
    }
    return points.sort((a, b) => (a.rpm === b.rpm ? 0 : a.rpm - b.rpm));
  }

  it('gives the same grid on random runs', () => {
    for (let seed = 1; seed <= 500; seed++) {
      const next = random(seed);
      const base = next() < 0.2 ? [] : randomRun(next);
      const tuned = Array.from({ length: Math.floor(next() * 4) }, () => randomRun(next));
      expect(buildComparisonGrid(base, tuned), `seed ${seed}`).toEqual(buildComparisonGridByScan(base, tuned));
    }
  });
});
