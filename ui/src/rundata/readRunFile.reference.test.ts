import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { parseRunText as parseWithPapa } from '../../test-support/papaRunReader';
import { parseRunText } from './readRunFile';
import type { RunPoint } from './runPoint';

// The reader against the former one, which left the splitting and typing to Papa Parse, on
// generated files that stress the dialect and quoting rules.

/** Deterministic pseudo-random numbers in [0, 1). */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

const NAMES = [
  'RPM', 'rpm', 'Engine Speed (RPM)', 'Drehzahl', 'DREHZAHL', 'Torque', 'torque (Nm)', 'Drehmoment', 'Power',
  'Leistung [PS]', 'torque/power', 'Time', 'A', 'A_1', 'Power_1', '', ' ', 'x"y', '"RPM"', '"Tor,que"', '"Po""wer"',
  '"Power" ', '\ufeffRPM', 'LEİSTUNG', '#RPM', 'Boost', '__proto__', '__parsed_extra', 'constructor',
];

const CELLS = [
  '1000', '2500.5', '-5', '+2500', '2.5e3', '0x9C4', '0o4704', '0b101', '.5', '1.', '1.500', '150,5', '2.500,0',
  '2500 rpm', 'n/a', '', ' ', '  2500 ', '\u00a02500', 'true', 'TRUE', 'True', 'false', 'FALSE', 'Infinity',
  '-Infinity', '1e400', '-0', '0', '2024-01-01T10:00Z', '2024-01-01T10:00:30.5+01:00', '2024-02-30T10:00Z',
  '2024-12-31T24:00Z', '2024-01-01T10:00', '12345678901234567', '0.0000000000000000000000001', '"1000"',
  '"1,5"', '""', '"a""b"', '" 7"', '"8" ', '"9"  ', 'a"b', '"unclosed', '"x"y', '1"', '"', '""""',
];

const DELIMITERS = [',', '\t', '|', ';', '\u001e', '\u001f'];
const SEPARATORS = ['\n', '\r\n', '\r'];

/** A file built from plausible and hostile pieces: names, cells, delimiters, separators. */
function structuredFile(next: () => number): string {
  const pick = <T,>(list: readonly T[]): T => list[Math.floor(next() * list.length)];
  const delimiter = pick(DELIMITERS);
  const separator = pick(SEPARATORS);
  const otherDelimiter = () => (next() < 0.05 ? pick(DELIMITERS) : delimiter);
  const otherSeparator = () => (next() < 0.05 ? pick(SEPARATORS) : separator);
  // Half the files hold no double quote at all, which the splitter cuts by a simpler route.
  const plain = next() < 0.5;
  const names = plain ? NAMES.filter((name) => !name.includes('"')) : NAMES;
  const cells = plain ? CELLS.filter((cell) => !cell.includes('"')) : CELLS;
  const columns = 1 + Math.floor(next() * 6);
  const lines: string[] = [];
  if (next() < 0.15) lines.push(pick(plain ? ['', ' ', delimiter] : ['', '""', ' ', delimiter]));
  const header = Array.from({ length: columns }, () => pick(names));
  // Most files name all three columns somewhere.
  if (next() < 0.7) for (const role of ['RPM', 'Torque', 'Power']) header.splice(Math.floor(next() * (header.length + 1)), 0, role);
  if (next() < 0.2) header[Math.floor(next() * header.length)] = header[0];
  lines.push(header.join(delimiter));
  const rows = Math.floor(next() * 14);
  for (let r = 0; r < rows; r++) {
    const roll = next();
    if (roll < 0.06) lines.push('');
    else if (roll < 0.09) lines.push(pick([plain ? '' : '""', '   ', delimiter.repeat(header.length - 1)]));
    else {
      const width = next() < 0.8 ? header.length : Math.floor(next() * (header.length + 3));
      const row = Array.from({ length: width }, () => (next() < 0.6 ? String(Math.floor(next() * 8000) - 500) : pick(cells)));
      let line = '';
      row.forEach((cell, i) => (line += (i === 0 ? '' : otherDelimiter()) + cell));
      lines.push(line);
    }
  }
  let text = '';
  lines.forEach((line, i) => (text += (i === 0 ? '' : otherSeparator()) + line));
  if (next() < 0.3) text += separator;
  if (next() < 0.1) text = `\ufeff${text}`;
  return text;
}

/** A short text of characters that matter to the splitter, after a header that usually fits. */
function characterFile(next: () => number): string {
  const alphabet = ['1', '2', '0', '.', '-', 'e', ' ', ',', ';', '\t', '|', '"', '"', '\n', '\r', '\r\n', 'x', '\ufeff', '\u00a0'];
  const header = ['rpm,torque,power', 'RPM;Torque;Power', '"rpm","torque","power"', 'rpm\ttorque\tpower', ''][Math.floor(next() * 5)];
  let text = header;
  const length = Math.floor(next() * 60);
  for (let i = 0; i < length; i++) text += alphabet[Math.floor(next() * alphabet.length)];
  return text;
}

function sameRun(a: RunPoint[] | null, b: RunPoint[] | null): boolean {
  if (a === null || b === null) return a === b;
  return (
    a.length === b.length &&
    a.every((p, i) => Object.is(p.rpm, b[i].rpm) && Object.is(p.torque, b[i].torque) && Object.is(p.power, b[i].power))
  );
}

describe('the reader against the Papa-based one', () => {
  // The former reader lets Papa warn on the console about renamed header names.
  beforeAll(() => void vi.spyOn(console, 'warn').mockImplementation(() => {}));
  afterAll(() => vi.restoreAllMocks());

  it.each([
    ['structured files', structuredFile, 1],
    ['character soup', characterFile, 2],
  ])('%s', (_, make, seed) => {
    const next = random(seed);
    for (let i = 0; i < 25_000; i++) {
      const text = make(next);
      const [ours, former] = [parseRunText(text), parseWithPapa(text)];
      // The matcher only on a difference, where it shows the file and both runs.
      if (!sameRun(ours, former)) expect({ text, run: ours }).toEqual({ text, run: former });
    }
  }, 120_000);

  it('agrees on long logs in a jumbled order, with repeated and infinite speeds', () => {
    const next = random(3);
    for (let file = 0; file < 50; file++) {
      const lines = ['Time,RPM,Torque,Power'];
      for (let i = 0; i < 3000; i++) {
        const rpm = next() < 0.01 ? 'Infinity' : (1000 + i + Math.floor(next() * 400) * (file % 3)).toFixed(file % 2);
        lines.push(`${i},${rpm},${(next() * 300).toFixed(1)},${i}`);
      }
      const text = lines.join('\r\n');
      expect(parseRunText(text)).toEqual(parseWithPapa(text));
    }
  }, 60_000);

  it('agrees on the first ten rows deciding the delimiter, also past a long quoted field', () => {
    const long = `"${'a,b;c\n'.repeat(2000)}"`;
    for (const text of [
      `rpm;torque;power\n${'1;2;3\n'.repeat(9)}${'1,2,3,4,5\n'.repeat(20)}`,
      `rpm,x;torque;power\n${long};1;2;3\n1000;5;6;7`,
      `${'\n'.repeat(12)}rpm|torque|power\n1|2|3`,
      `rpm,torque,power\r${'1000,1,2\r'.repeat(5)}"a\rb",3,4\r1100,5,6`,
    ]) {
      expect(parseRunText(text)).toEqual(parseWithPapa(text));
    }
  });
});
