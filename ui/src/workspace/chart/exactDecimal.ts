/**
 * Exact decimal numbers for axis arithmetic and number display.
 *
 * A double is taken as the decimal that its shortest round-trip text names
 * (287.3 is 287.3, not 287.299999…), so sums, quotients and multiples of tick
 * steps carry no binary rounding residue.
 */
export interface Decimal {
  /** value = m × 10^e */
  m: bigint;
  e: number;
}

const DECIMAL_TEXT = /^(-?)(\d+)(?:\.(\d+))?(?:e([+-]?\d+))?$/;

/** The decimal named by the shortest text of a finite number. */
export function toDecimal(n: number): Decimal {
  if (!Number.isFinite(n)) throw new RangeError(`not a finite number: ${n}`);
  const match = DECIMAL_TEXT.exec(String(n));
  if (!match) throw new RangeError(`unexpected number text: ${String(n)}`);
  const [, sign, whole, fraction = '', exponent = '0'] = match;
  const m = BigInt(sign + whole + fraction);
  return { m, e: Number(exponent) - fraction.length };
}

function align(a: Decimal, b: Decimal): [bigint, bigint, number] {
  const e = Math.min(a.e, b.e);
  return [a.m * 10n ** BigInt(a.e - e), b.m * 10n ** BigInt(b.e - e), e];
}

export function add(a: Decimal, b: Decimal): Decimal {
  const [x, y, e] = align(a, b);
  return { m: x + y, e };
}

export function sub(a: Decimal, b: Decimal): Decimal {
  const [x, y, e] = align(a, b);
  return { m: x - y, e };
}

export function mulInt(a: Decimal, k: bigint): Decimal {
  return { m: a.m * k, e: a.e };
}

export function compare(a: Decimal, b: Decimal): number {
  const [x, y] = align(a, b);
  return x < y ? -1 : x > y ? 1 : 0;
}

export function isZero(a: Decimal): boolean {
  return a.m === 0n;
}

/** ceil(a / b) for b > 0, as a whole number. */
export function ceilDiv(a: Decimal, b: Decimal): bigint {
  const [x, y] = align(a, b);
  const q = x / y; // truncates towards zero
  return q * y < x ? q + 1n : q;
}

/** The exponent of the leading digit: floor(log10 a) for a > 0. */
export function leadingExponent(a: Decimal): number {
  const digits = (a.m < 0n ? -a.m : a.m).toString().length;
  return digits - 1 + a.e;
}

/** Plain decimal text with no exponent and no trailing zeros ("0.15", "-1200"). */
export function decimalText(a: Decimal): string {
  const negative = a.m < 0n;
  let digits = (negative ? -a.m : a.m).toString();
  let e = a.e;
  while (e < 0 && digits.length > 1 && digits.endsWith('0')) {
    digits = digits.slice(0, -1);
    e += 1;
  }
  if (digits === '0') return '0';
  let text: string;
  if (e >= 0) {
    text = digits + '0'.repeat(e);
  } else {
    const point = digits.length + e;
    text = point > 0 ? `${digits.slice(0, point)}.${digits.slice(point)}` : `0.${'0'.repeat(-point)}${digits}`;
  }
  return negative ? `-${text}` : text;
}

export function decimalToNumber(a: Decimal): number {
  return Number(decimalText(a));
}

/**
 * A number as plain decimal text in the shortest form that reads back as the
 * same number: 287.3 stays 287.3, 1e21 is written out, -0 reads 0. Infinite
 * values read "∞" and "-∞".
 */
export function exactPlainNumber(n: number): string {
  if (n === Infinity) return '∞';
  if (n === -Infinity) return '-∞';
  if (Number.isNaN(n)) return 'NaN';
  return decimalText(toDecimal(n));
}
