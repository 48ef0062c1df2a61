import Decimal from 'decimal.js-light';

/**
 * A number as plain decimal text in the shortest form that reads back as the
 * same number: 287.3 stays 287.3, 1e21 is written out, -0 reads 0. Infinite
 * values read "∞" and "-∞".
 */
export function plainNumber(n: number): string {
  if (n === Infinity) return '∞';
  if (n === -Infinity) return '-∞';
  if (Number.isNaN(n)) return 'NaN';
  // A Decimal takes a number as its shortest round-trip text; toFixed() writes it without an exponent.
  return new Decimal(n).toFixed();
}
