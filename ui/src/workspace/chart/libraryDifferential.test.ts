import { describe, expect, it } from 'vitest';
import { axisTicks } from './axisTicks';
import { exactAxisTicks } from './exactAxisTicks';
import { exactPlainNumber } from './exactDecimal';
import { plainNumber } from './plainNumber';

// The library-backed tick and number rules against the exact BigInt versions they replace.
const ROUNDS = 20_000;

/** A small deterministic generator, so a failure can be replayed. */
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

function sampleValue(rnd: () => number): number {
  const pick = rnd();
  const sign = rnd() < 0.3 ? -1 : 1;
  if (pick < 0.05) return 0;
  if (pick < 0.08) return [Infinity, -Infinity, NaN, -0][Math.floor(rnd() * 4)];
  if (pick < 0.5) {
    // Dyno-like decimals: up to 7 digits, one to six of them after the point.
    const digits = Math.floor(rnd() * 10 ** (1 + Math.floor(rnd() * 7)));
    return (sign * digits) / 10 ** Math.floor(rnd() * 7);
  }
  if (pick < 0.75) return sign * rnd() * 10 ** Math.floor(rnd() * 16 - 6); // full-length doubles
  if (pick < 0.8) return sign * (1 + Math.floor(rnd() * 1800)) * 1e305; // near the largest double
  // Any finite double from raw bits.
  const bits = new DataView(new ArrayBuffer(8));
  bits.setUint32(0, Math.floor(rnd() * 2 ** 32));
  bits.setUint32(4, Math.floor(rnd() * 2 ** 32));
  const value = bits.getFloat64(0);
  return Number.isFinite(value) ? value : 1;
}

function sameNumbers(a: number[], b: number[]): boolean {
  return a.length === b.length && a.every((v, i) => Object.is(v, b[i]));
}

describe('library rules against the exact rules', () => {
  it(`plainNumber: ${ROUNDS} random numbers`, () => {
    const rnd = random(1);
    const differ: string[] = [];
    for (let i = 0; i < ROUNDS; i++) {
      const n = sampleValue(rnd);
      if (plainNumber(n) !== exactPlainNumber(n)) differ.push(`${n}: ${plainNumber(n)} vs ${exactPlainNumber(n)}`);
    }
    console.log(`plainNumber: ${ROUNDS} numbers, ${differ.length} differ`);
    expect(differ.slice(0, 10)).toEqual([]);
  });

  it(`axisTicks: ${ROUNDS} random axes`, () => {
    const rnd = random(2);
    const differ: string[] = [];
    const shapes = { allNegative: 0, repeatedNegative: 0, upToZero: 0, crossing: 0, positive: 0 };
    for (let i = 0; i < ROUNDS; i++) {
      const values: number[] = [];
      const count = 1 + Math.floor(rnd() * 6);
      for (let k = 0; k < count; k++) values.push(sampleValue(rnd));
      // Some axes near one magnitude, some with one value repeated, like a flat run.
      if (rnd() < 0.1) values.push(values[0], values[0]);
      const finite = values.filter(Number.isFinite);
      const lo = Math.min(...finite);
      const hi = Math.max(...finite);
      if (finite.length > 0) {
        const key = hi < 0 ? (lo === hi ? 'repeatedNegative' : 'allNegative') : hi === 0 ? 'upToZero' : lo < 0 ? 'crossing' : 'positive';
        shapes[key]++;
      }
      const want = exactAxisTicks(values);
      let got: number[];
      try {
        got = axisTicks(values);
      } catch (error) {
        got = [NaN];
        void error;
      }
      if (!sameNumbers(got, want)) differ.push(`[${values.join(', ')}]: ${got.join(' ')} vs ${want.join(' ')}`);
    }
    console.log(`axisTicks: ${ROUNDS} axes ${JSON.stringify(shapes)}, ${differ.length} differ`);
    for (const d of differ.slice(0, 40)) console.log(d);
    expect(differ.slice(0, 10)).toEqual([]);
  }, 120_000);
});
