// The run file reader as it was when Papa Parse split the text and typed the cells (header
// rows, dynamic typing, empty lines skipped): the reference that the reader in src/rundata must
// match on every file. The row separator, the cell rule for text and the decoding are the
// reader's own, shared; the splitting, typing and delimiter choice are the former ones.
import Papa from 'papaparse';
import { cellTextToNumber } from '../src/rundata/cellTextToNumber';
import { detectRowSeparator, type RowSeparator } from '../src/rundata/detectDialect';
import type { RunPoint } from '../src/rundata/runPoint';

export { decodeRunBytes } from '../src/rundata/readRunFile';
type Cells = Record<string | number, unknown>;

const DELIMITER_CANDIDATES = [',', '\t', '|', ';', '\u001e', '\u001f'];
const DELIMITER_SAMPLE_ROWS = 10;

const ROLE_WORDS = {
  rpm: ['rpm', 'drehzahl'],
  torque: ['torque', 'drehmoment'],
  power: ['power', 'leistung'],
} as const;

function isEmptyRow(fields: string[]): boolean {
  return fields.length === 1 && fields[0] === '';
}

/**
 * The start of the text that holds its first ten rows. Only an unquoted start can be cut
 * safely; with a quote in it the whole text goes, and the splitter stops after ten rows.
 */
function delimiterSample(text: string, separator: RowSeparator): string {
  let end = 0;
  for (let row = 0; row < DELIMITER_SAMPLE_ROWS; row++) {
    const at = text.indexOf(separator, end);
    if (at < 0) return text;
    end = at + separator.length;
  }
  const head = text.slice(0, end);
  return head.includes('"') ? text : head;
}

/**
 * The field delimiter. Each candidate splits the first ten rows; empty rows are left out.
 * The first candidate averaging more than 1.99 fields is taken, and a later one replaces it
 * only with a strictly higher average and no more variation between consecutive rows.
 * Falls back to the comma.
 *
 * The splitter's own guess prefers the lowest variation outright, which picks a different
 * delimiter for some files, so the choice is made here and handed to it.
 */
export function detectDelimiter(text: string, separator: RowSeparator): string {
  return chooseDelimiter(text, separator).delimiter;
}

/** The delimiter, with the first ten rows as split by it. */
function chooseDelimiter(text: string, separator: RowSeparator): { delimiter: string; rows: string[][] } {
  const sample = delimiterSample(text, separator);
  let best: { delimiter: string; rows: string[][]; average: number; variation: number } | null = null;
  let commaRows: string[][] = [];
  for (const delimiter of DELIMITER_CANDIDATES) {
    const rows = Papa.parse<string[]>(sample, { delimiter, newline: separator, preview: DELIMITER_SAMPLE_ROWS }).data;
    if (delimiter === ',') commaRows = rows;
    let fields = 0;
    let counted = 0;
    let variation = 0;
    let previous = -1;
    for (const row of rows) {
      if (isEmptyRow(row)) continue;
      fields += row.length;
      counted++;
      if (previous >= 0) variation += Math.abs(row.length - previous);
      previous = row.length;
    }
    const average = fields / counted;
    if (!(average > 1.99)) continue;
    if (best === null || (average > best.average && variation <= best.variation)) {
      best = { delimiter, rows, average, variation };
    }
  }
  return best ?? { delimiter: ',', rows: commaRows };
}

function findRole(names: readonly string[], words: readonly string[]): number {
  return names.findIndex((name) => {
    const lower = name.toLowerCase();
    return words.some((word) => lower.includes(word));
  });
}

/** Any zero, of either sign, and anything that is not a number become 0. */
function cleanNumber(n: number): number {
  return n === 0 || Number.isNaN(n) ? 0 : n;
}

/**
 * A typed cell to a number: numbers as they are, booleans 1 and 0, null and missing cells 0,
 * and other text as a whole through Number(). Dates are handled by the caller.
 */
function typedCellToNumber(value: unknown): number {
  return cleanNumber(typeof value === 'number' ? value : Number(value));
}

interface Roles {
  rpm: string | number;
  torque: string | number;
  power: string | number;
}

function detectRoles(names: readonly string[], keys: readonly (string | number)[]): Roles | null {
  const rpm = findRole(names, ROLE_WORDS.rpm);
  const torque = findRole(names, ROLE_WORDS.torque);
  const power = findRole(names, ROLE_WORDS.power);
  if (rpm < 0 || torque < 0 || power < 0) return null;
  return { rpm: keys[rpm], torque: keys[torque], power: keys[power] };
}

function isSorted(points: readonly RunPoint[]): boolean {
  for (let i = 1; i < points.length; i++) if (!(points[i - 1].rpm <= points[i].rpm)) return false;
  return true;
}

/** Converts, filters and sorts; null when a cell was a date the splitter may have misread. */
function collectPoints(rows: readonly Cells[], roles: Roles, toNumber: (value: unknown) => number | null): RunPoint[] | null {
  const points: RunPoint[] = [];
  for (const row of rows) {
    const rpm = toNumber(row[roles.rpm]);
    const torque = toNumber(row[roles.torque]);
    const power = toNumber(row[roles.power]);
    if (rpm === null || torque === null || power === null) return null;
    if (rpm > 0 && (torque > 0 || power > 0)) points.push({ rpm, torque, power });
  }
  // Logs are mostly written in rising speed already, and checking is cheaper than sorting.
  if (!isSorted(points)) {
    // Stable; infinite speeds compare equal to each other and sort last.
    points.sort((a, b) => (a.rpm === b.rpm ? 0 : a.rpm - b.rpm));
  }
  return points;
}

const typedOrRetry = (value: unknown): number | null => (value instanceof Date ? null : typedCellToNumber(value));
const fromText = (value: unknown): number => (typeof value === 'string' ? cellTextToNumber(value) : 0);

/** The splitter drops a leading U+FEFF from header names before comparing them. */
function withoutLeadingMark(name: string): string {
  return name.startsWith('\ufeff') ? name.slice(1) : name;
}

function hasDuplicates(names: readonly string[]): boolean {
  return new Set(names).size !== names.length;
}

/** Rows as arrays, header included, with the columns found by position. */
function parseByPosition(text: string, delimiter: string, newline: RowSeparator): RunPoint[] | null {
  const rows = Papa.parse<string[]>(text, { delimiter, newline, skipEmptyLines: true }).data;
  if (rows.length < 2) return null;
  const available = Math.min(rows[0].length, rows[1].length);
  const names = rows[0].slice(0, available);
  const roles = detectRoles(names, names.map((_, i) => i));
  if (roles === null) return null;
  return collectPoints(rows.slice(1) as unknown as Cells[], roles, fromText);
}

/**
 * Turns the text of a run file into a run: the rpm, torque and power columns found by name
 * (English or German, any letter case) on the first data row, every cell a number, rows
 * without a positive speed and a positive torque or power dropped, sorted stably by speed.
 * Null when a column is missing or the file has no data row.
 */
export function parseRunText(text: string): RunPoint[] | null {
  const newline = detectRowSeparator(text);
  const { delimiter, rows: sampleRows } = chooseDelimiter(text, newline);
  // Duplicate names go by position: the splitter renames them only on the text's very first
  // line (with keyed rows a later column would overwrite an earlier one), and warns on the console.
  const header = sampleRows.find((row) => !isEmptyRow(row));
  if (header !== undefined && hasDuplicates(header.map(withoutLeadingMark))) return parseByPosition(text, delimiter, newline);

  const parsed = Papa.parse<Cells>(text, { header: true, dynamicTyping: true, skipEmptyLines: true, delimiter, newline });
  const fields = parsed.meta.fields ?? [];
  if (hasDuplicates(fields)) return parseByPosition(text, delimiter, newline);
  const rows = parsed.data;
  if (rows.length === 0) return null;
  const first = rows[0];
  const names = fields.filter((name) => Object.hasOwn(first, name));
  const roles = detectRoles(names, names);
  if (roles === null) return null;
  return (
    collectPoints(rows, roles, typedOrRetry) ??
    collectPoints(Papa.parse<Cells>(text, { header: true, skipEmptyLines: true, delimiter, newline }).data, roles, fromText)
  );
}
