import {
  add,
  ceilDiv,
  compare,
  decimalToNumber,
  isZero,
  leadingExponent,
  mulInt,
  sub,
  toDecimal,
  type Decimal,
} from './exactDecimal';

const TICK_COUNT = 5;
const ZERO: Decimal = { m: 0n, e: 0 };

/**
 * Five evenly stepped ticks for a value axis, anchored at zero.
 *
 * Values that are not finite take no part (they cannot be placed on an axis).
 * With no finite value, or only zeros, the ticks are 0, 1, 2, 3, 4.
 */
export function exactAxisTicks(values: Iterable<number>): number[] {
  let min: Decimal | null = null;
  let max: Decimal | null = null;
  for (const v of values) {
    if (!Number.isFinite(v)) continue;
    const d = toDecimal(v);
    if (min === null || compare(d, min) < 0) min = d;
    if (max === null || compare(d, max) > 0) max = d;
  }
  if (min === null || max === null) return [0, 1, 2, 3, 4];

  const allNegative = compare(max, ZERO) < 0;
  // One repeated negative value has no spread to step over; show it below a zero top.
  if (allNegative && compare(min, max) !== 0) return negativeTicks(min, max);

  const lo = compare(min, ZERO) < 0 ? min : ZERO;
  const hi = allNegative ? ZERO : max;
  if (compare(lo, hi) === 0) return [0, 1, 2, 3, 4];

  const grain = grainOf(hi, lo);
  for (let k = 0n; ; k++) {
    const step = stepOf(grain, hi, lo, k);
    const below = ceilDiv(sub(ZERO, lo), step);
    let above = ceilDiv(hi, step);
    const count = below + above + 1n;
    if (count > TICK_COUNT) continue;
    above += BigInt(TICK_COUNT) - count;
    return range(ZERO, step, below, above);
  }
}

/** Every value below zero: the ticks centre on the data, not on zero. */
function negativeTicks(lo: Decimal, hi: Decimal): number[] {
  const grain = grainOf(hi, lo);
  const middle = { m: add(lo, hi).m * 5n, e: add(lo, hi).e - 1 }; // (lo + hi) / 2
  for (let k = 0n; ; k++) {
    const step = stepOf(grain, hi, lo, k);
    // ceil of a negative quotient moves towards zero
    const anchor = mulInt(step, ceilDiv(middle, step));
    let below = ceilDiv(sub(anchor, lo), step);
    const aboveRaw = ceilDiv(sub(hi, anchor), step);
    const above = aboveRaw < 0n ? 0n : aboveRaw;
    const count = below + above + 1n;
    if (count > TICK_COUNT) continue;
    below += BigInt(TICK_COUNT) - count;
    return range(anchor, step, below, above);
  }
}

function quarter(hi: Decimal, lo: Decimal): Decimal {
  const span = sub(hi, lo);
  return { m: span.m * 25n, e: span.e - 2 };
}

/** 1 for a quarter span in [1, 10); 5 × 10^(d−2) otherwise, d being its digits before the point. */
function grainOf(hi: Decimal, lo: Decimal): Decimal {
  const d = leadingExponent(quarter(hi, lo)) + 1;
  return d === 1 ? { m: 1n, e: 0 } : { m: 5n, e: d - 2 };
}

function stepOf(grain: Decimal, hi: Decimal, lo: Decimal, k: bigint): Decimal {
  return mulInt(grain, ceilDiv(quarter(hi, lo), grain) + k);
}

function range(anchor: Decimal, step: Decimal, below: bigint, above: bigint): number[] {
  const ticks: number[] = [];
  for (let j = -below; j <= above; j++) {
    const tick = add(anchor, mulInt(step, j));
    ticks.push(isZero(tick) ? 0 : decimalToNumber(tick));
  }
  return ticks;
}
