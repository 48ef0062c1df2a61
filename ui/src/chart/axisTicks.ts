import Decimal from 'decimal.js-light';
import { getNiceTickValues } from 'recharts';

const TICK_COUNT = 5;
const EMPTY_AXIS = [0, 1, 2, 3, 4];
const NEGLIGIBLE = 1e-300;
const NEAR_DOUBLE_LIMIT = 1e300;

/**
 * Five evenly stepped ticks for a value axis, anchored at zero; when every value
 * is below zero they centre on the data instead. Recharts' nice-tick rule does
 * the stepping in exact decimals (0.15, not 0.15000000000000002).
 *
 * Values that are not finite take no part (they cannot be placed on an axis).
 * With no finite value, or only zeros, the ticks are 0, 1, 2, 3, 4.
 */
export function axisTicks(values: Iterable<number>): number[] {
  let min = Infinity;
  let max = -Infinity;
  for (const v of values) {
    if (!Number.isFinite(v)) continue;
    if (v < min) min = v;
    if (v > max) max = v;
  }
  if (min > max) return EMPTY_AXIS.slice();
  if (Math.max(-min, max) <= NEAR_DOUBLE_LIMIT) return ticksOf(min, max);
  // Near the largest double the span or the outer ticks overflow: step over tenths and scale back.
  const scale = (v: number, by: string | number) => Number(new Decimal(v).mul(by).toString());
  return ticksOf(scale(min, '0.1'), scale(max, '0.1')).map((t) => scale(t, 10));
}

function ticksOf(min: number, max: number): number[] {
  // One repeated negative value has no spread to step over; it is shown below a zero top instead.
  if (max < 0 && min !== max) return getNiceTickValues([min, max], TICK_COUNT);

  let lo = Math.min(min, 0);
  let hi = Math.max(max, 0);
  if (lo === hi) return EMPTY_AXIS.slice();
  // Recharts counts the steps on each side of zero in doubles, where a side hundreds of orders of
  // magnitude below the other would underflow to no step at all; it still takes one.
  if (lo < 0 && hi > 0) {
    lo = Math.min(lo, -hi * NEGLIGIBLE);
    hi = Math.max(hi, -lo * NEGLIGIBLE);
  }
  const ticks = getNiceTickValues([lo, hi], TICK_COUNT);
  // With nothing above zero Recharts puts the spare steps below the data; ours go above zero.
  return hi === 0 ? spareStepsAboveZero(ticks, lo) : ticks;
}

function spareStepsAboveZero(ticks: number[], lo: number): number[] {
  const step = new Decimal(ticks[1]).sub(ticks[0]);
  const below = Math.ceil(new Decimal(-lo).div(step).toNumber());
  return ticks.map((_, i) => (i === below ? 0 : step.mul(i - below).toNumber()));
}
