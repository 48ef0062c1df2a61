/** Any zero, of either sign, and anything that is not a number become 0. */
function cleanNumber(n: number): number {
  return n === 0 || Number.isNaN(n) ? 0 : n;
}

const ISO_DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(?:(Z)|([+-])(\d{2}):(\d{2}))$/;

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function daysInMonth(year: number, month: number): number {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return month === 2 && leap ? 29 : DAYS_IN_MONTH[month - 1];
}

/**
 * Milliseconds since the epoch of an ISO date and time with a zone, 0 when it names no real
 * date. The platform's date parser rolls 2024-02-30 over into March, so the fields are checked here.
 */
function isoDateMillis(match: RegExpExecArray): number {
  const [year, month, day, hour, minute] = [1, 2, 3, 4, 5].map((i) => Number(match[i]));
  const second = match[6] === undefined ? 0 : Number(match[6]);
  const millis = match[7] === undefined ? 0 : Number(match[7].slice(0, 3).padEnd(3, '0'));
  const zoneSign = match[9] === '-' ? -1 : 1;
  const zoneHour = match[8] === 'Z' ? 0 : Number(match[10]);
  const zoneMinute = match[8] === 'Z' ? 0 : Number(match[11]);
  const valid =
    month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) &&
    // 24:00 is the end of the day, as the platform's parser reads it; 24:00:01 is no time.
    (hour <= 23 || (hour === 24 && minute === 0 && second === 0 && millis === 0)) &&
    minute <= 59 && second <= 59 && zoneHour <= 23 && zoneMinute <= 59;
  if (!valid) return 0;
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  date.setUTCHours(hour, minute, second, millis);
  return cleanNumber(date.getTime() - zoneSign * (zoneHour * 60 + zoneMinute) * 60_000);
}

/**
 * A cell's text to a number: "true" and "TRUE" give 1, an ISO date and time with a zone its
 * milliseconds since the epoch, anything else what `Number` makes of it, with zero, -0 and
 * everything that is no number (a decimal comma, a unit, letters) giving 0.
 */
export function cellTextToNumber(text: string): number {
  if (text === 'true' || text === 'TRUE') return 1;
  const date = ISO_DATE_TIME.exec(text);
  if (date !== null) return isoDateMillis(date);
  return cleanNumber(Number(text));
}

const POWERS_OF_TEN = Array.from({ length: 23 }, (_, i) => 10 ** i);
const DIGIT_0 = 48;
const DIGIT_9 = 57;
const POINT = 46;
const PLUS = 43;
const MINUS = 45;
/** Digits that always fit a double's 53-bit significand exactly. */
const EXACT_DIGITS = 15;

/**
 * `cellTextToNumber(text.slice(start, end))` without making the string for the usual plain
 * decimal ("1234.56", "-0.5"): at most 15 significant digits and 22 fraction digits make the
 * significand and the power of ten exact doubles, so one division rounds exactly as `Number`
 * does. Everything else takes the general rule.
 */
export function cellSpanToNumber(text: string, start: number, end: number): number {
  let i = start;
  let c = text.charCodeAt(i);
  const negative = c === MINUS;
  if (negative || c === PLUS) c = text.charCodeAt(++i);
  let significand = 0;
  let digits = 0;
  let fraction = -1;
  let seen = false;
  for (; i < end; c = text.charCodeAt(++i)) {
    if (c >= DIGIT_0 && c <= DIGIT_9) {
      seen = true;
      if (significand !== 0 || c !== DIGIT_0) digits++;
      significand = significand * 10 + (c - DIGIT_0);
      if (fraction >= 0) fraction++;
    } else if (c === POINT && fraction < 0) {
      fraction = 0;
    } else {
      return cellTextToNumber(text.slice(start, end));
    }
  }
  if (!seen || digits > EXACT_DIGITS || fraction > 22) return cellTextToNumber(text.slice(start, end));
  const magnitude = fraction > 0 ? significand / POWERS_OF_TEN[fraction] : significand;
  // Zero of either sign is 0.
  return negative && magnitude !== 0 ? -magnitude : magnitude;
}
