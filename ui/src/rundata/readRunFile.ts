/*
 * Reading a run file, from the chosen file to the run:
 *
 *   readRunFile     file bytes, read once (file.arrayBuffer) and let go once decoded
 *   decodeRunBytes  text: UTF-8, or UTF-16 by its byte-order mark
 *   parseRunText
 *     detectDialect     row separator, then delimiter from the first ten rows (detectDialect.ts)
 *     splitRows         rows as field spans (splitRows.ts); a text with double quotes goes
 *                       to Papa Parse, untyped and without header objects
 *     header            the first non-empty row; the three columns found by name on the first
 *                       data row (findColumns)
 *     data rows         only the three cells become numbers (cellTextToNumber.ts), straight
 *                       into points; unusable rows are dropped and the points sorted stably
 *                       (sortBySpeed.ts)
 */
import { cellSpanToNumber, cellTextToNumber } from './cellTextToNumber';
import { detectDialect } from './detectDialect';
import { RowFields, splitRows } from './splitRows';
import { sortBySpeed } from './sortBySpeed';
import type { RunPoint } from './runPoint';

export const FORMAT_MESSAGE = 'CSV Format wird nicht erkannt. Benötigt: RPM, Torque, Power.';

const ROLE_WORDS = {
  rpm: ['rpm', 'drehzahl'],
  torque: ['torque', 'drehmoment'],
  power: ['power', 'leistung'],
} as const;

interface Columns {
  rpm: number;
  torque: number;
  power: number;
}

function findRole(names: readonly string[], words: readonly string[]): number {
  return names.findIndex((name) => {
    const lower = name.toLowerCase();
    return words.some((word) => lower.includes(word));
  });
}

/**
 * The rpm, torque and power columns: for each, the first name that holds one of its words in
 * any letter case. One column may fill several roles; null when a role has no column.
 */
export function findColumns(names: readonly string[]): Columns | null {
  const rpm = findRole(names, ROLE_WORDS.rpm);
  const torque = findRole(names, ROLE_WORDS.torque);
  const power = findRole(names, ROLE_WORDS.power);
  if (rpm < 0 || torque < 0 || power < 0) return null;
  return { rpm, torque, power };
}

/** Field `i` of `row` as a number; a missing field is 0. */
function cellNumber(text: string, row: RowFields, i: number): number {
  if (i >= row.count) return 0;
  return row.values ? cellTextToNumber(row.values[i]) : cellSpanToNumber(text, row.starts[i], row.ends[i]);
}

/**
 * Turns the text of a run file into a run: the rpm, torque and power columns found by name
 * (English or German, any letter case) on the first data row, every cell a number, rows
 * without a positive speed and a positive torque or power dropped, sorted stably by speed.
 * Null when a column is missing or the file has no data row.
 */
export function parseRunText(text: string): RunPoint[] | null {
  const { separator, delimiter } = detectDialect(text);
  const rows = splitRows(text, delimiter, separator);
  const nextRow = (into: RowFields, limit?: number): boolean => {
    while (rows.next(into, limit)) if (!into.empty) return true;
    return false;
  };

  const header = new RowFields();
  const row = new RowFields();
  if (!nextRow(header) || !nextRow(row)) return null;
  // Only the names the first data row has a field for take part; a file of one long line
  // makes none at all.
  const names = Array.from({ length: Math.min(header.count, row.count) }, (_, i) => header.value(text, i));
  const columns = findColumns(names);
  if (columns === null) return null;

  const limit = Math.max(columns.rpm, columns.torque, columns.power) + 1;
  const points: RunPoint[] = [];
  do {
    const rpm = cellNumber(text, row, columns.rpm);
    if (!(rpm > 0)) continue;
    const torque = cellNumber(text, row, columns.torque);
    const power = cellNumber(text, row, columns.power);
    if (torque > 0 || power > 0) points.push({ rpm, torque, power });
  } while (nextRow(row, limit));

  sortBySpeed(points);
  return points;
}

/** The file's text: UTF-8 unless a byte-order mark selects UTF-16; the mark itself is dropped. */
export function decodeRunBytes(bytes: Uint8Array): string {
  let encoding = 'utf-8';
  let start = 0;
  if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf) start = 3;
  else if (bytes[0] === 0xff && bytes[1] === 0xfe) [encoding, start] = ['utf-16le', 2];
  else if (bytes[0] === 0xfe && bytes[1] === 0xff) [encoding, start] = ['utf-16be', 2];
  return new TextDecoder(encoding, { ignoreBOM: true }).decode(bytes.subarray(start));
}

/** The run in a file's bytes, or null when a column is missing. */
function runFromBytes(buffer: ArrayBuffer): RunPoint[] | null {
  const text = decodeRunBytes(new Uint8Array(buffer));
  // The text holds the file now; detaching the bytes frees them before the points are made,
  // instead of at some later collection.
  (buffer as { transfer?: (length: number) => ArrayBuffer }).transfer?.(0);
  return parseRunText(text);
}

/**
 * Reads a chosen run file and hands its run to `onRun` once the bytes are in. A file without
 * the three columns shows the format message instead; a file that cannot be read, or not
 * turned into text and rows (too large for the page), ends silently. Returns at once; the
 * promise settles when the read has ended and never rejects.
 */
export function readRunFile(file: File, onRun: (run: RunPoint[]) => void): Promise<void> {
  return file
    .arrayBuffer()
    .then(runFromBytes)
    .then(
      (run) => (run === null ? alert(FORMAT_MESSAGE) : onRun(run)),
      () => {
        // Unreadable (gone, no permission) or too large: the target keeps its points, and
        // there is nothing to say.
      },
    )
    .catch(() => {
      // The message box or the caller's completion threw. The run, if any, was handed over;
      // the reader has nothing to add, and nothing may escape as an unhandled rejection.
    });
}
