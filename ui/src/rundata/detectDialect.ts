import { RowFields, splitRows } from './splitRows';

export type RowSeparator = '\n' | '\r\n' | '\r';

export interface Dialect {
  separator: RowSeparator;
  delimiter: string;
}

const SEPARATOR_SAMPLE_LENGTH = 1024 * 1024;
const DELIMITER_CANDIDATES = [',', '\t', '|', ';', '\u001e', '\u001f'];
const DELIMITER_SAMPLE_ROWS = 10;

/**
 * The row separator, chosen from the start of the text with every quoted stretch removed:
 * LF when there is no CR or an LF comes first, else CR LF when at least half of the CR-cut
 * pieces begin with an LF, else CR.
 */
export function detectRowSeparator(text: string): RowSeparator {
  const sample = text.slice(0, SEPARATOR_SAMPLE_LENGTH).replace(/"[^]*?"/g, '');
  const pieces = sample.split('\r');
  const lfPieces = sample.split('\n');
  if (pieces.length === 1 || (lfPieces.length > 1 && lfPieces[0].length < pieces[0].length)) return '\n';
  let withLf = 0;
  for (const piece of pieces) if (piece[0] === '\n') withLf++;
  return withLf >= pieces.length / 2 ? '\r\n' : '\r';
}

/**
 * The field delimiter. Each candidate splits the first ten rows; empty rows are left out.
 * The first candidate averaging more than 1.99 fields is taken, and a later one replaces it
 * only with a strictly higher average and no more variation between consecutive rows.
 * Falls back to the comma.
 *
 * Papa's own guess prefers the lowest variation outright, which picks a different delimiter
 * for some files, so the choice is made here.
 */
export function detectDelimiter(text: string, separator: RowSeparator): string {
  const row = new RowFields();
  let best: { delimiter: string; average: number; variation: number } | null = null;
  for (const delimiter of DELIMITER_CANDIDATES) {
    const rows = splitRows(text, delimiter, separator, DELIMITER_SAMPLE_ROWS);
    let fields = 0;
    let counted = 0;
    let variation = 0;
    let previous = -1;
    for (let i = 0; i < DELIMITER_SAMPLE_ROWS && rows.next(row); i++) {
      if (row.empty) continue;
      fields += row.count;
      counted++;
      if (previous >= 0) variation += Math.abs(row.count - previous);
      previous = row.count;
    }
    const average = fields / counted;
    if (!(average > 1.99)) continue;
    if (best === null || (average > best.average && variation <= best.variation)) best = { delimiter, average, variation };
  }
  return best?.delimiter ?? ',';
}

/** Row separator and delimiter of a run file's text. */
export function detectDialect(text: string): Dialect {
  const separator = detectRowSeparator(text);
  return { separator, delimiter: detectDelimiter(text, separator) };
}
