/**
 * Splits a run file's text into rows and fields exactly as Papa Parse 5.7 does with a given
 * delimiter and row separator, which defines the accepted file format.
 *
 * A text without a double quote is cut plainly at each separator and delimiter, as Papa cuts
 * it, but without building the rows: each row's fields come out as spans of the text, so that
 * only the cells that are needed ever become strings. Any double quote anywhere brings in the
 * quoting rules: such a text is split by Papa itself.
 */
import Papa from 'papaparse';

/** The fields of one row: spans of the text, or the strings the quoting rules made. */
export class RowFields {
  /** Number of fields found; with a field limit, at most that many. */
  count = 0;
  /** The row is one empty field: an empty line, or a line holding only "". */
  empty = false;
  // Typed arrays: a header of millions of columns costs 8 bytes a field here.
  starts = new Uint32Array(16);
  ends = new Uint32Array(16);
  /** The fields as strings, where the row came from the quoting rules; else null. */
  values: string[] | null = null;

  push(start: number, end: number): void {
    if (this.count === this.starts.length) this.grow();
    this.starts[this.count] = start;
    this.ends[this.count] = end;
    this.count++;
  }

  private grow(): void {
    const starts = new Uint32Array(this.starts.length * 2);
    const ends = new Uint32Array(starts.length);
    starts.set(this.starts);
    ends.set(this.ends);
    [this.starts, this.ends] = [starts, ends];
  }

  /** The value of field `i`. */
  value(text: string, i: number): string {
    return this.values ? this.values[i] : text.slice(this.starts[i], this.ends[i]);
  }
}

export interface RowSplitter {
  /**
   * Fills `row` with the next row and returns false after the last one. With `limit`, fields
   * after the first `limit` may be left out (a plain text skips to the row's end).
   */
  next(row: RowFields, limit?: number): boolean;
}

/** Papa drops one byte-order mark at the very start of the text before splitting. */
function bodyStart(text: string): number {
  return text.charCodeAt(0) === 0xfeff ? 1 : 0;
}

/** Rows of a text without any double quote: plain cuts, as `split` would make them. */
class PlainSplitter implements RowSplitter {
  private cursor: number;
  private done: boolean;
  private readonly delimiterCode: number;
  private readonly separatorCode: number;
  /** The separator is CR LF: a CR ends a row only before an LF. */
  private readonly pair: boolean;

  constructor(
    private readonly text: string,
    delimiter: string,
    separator: string,
  ) {
    this.cursor = bodyStart(text);
    // Papa returns no row at all for an empty text.
    this.done = this.cursor === text.length;
    this.delimiterCode = delimiter.charCodeAt(0);
    this.separatorCode = separator.charCodeAt(0);
    this.pair = separator.length === 2;
  }

  next(row: RowFields, limit = Infinity): boolean {
    if (this.done) return false;
    const { text, delimiterCode, separatorCode, pair } = this;
    const length = text.length;
    const start = this.cursor;
    row.count = 0;
    row.values = null;
    // One pass over the characters: cheaper per row than a search call per field.
    let from = start;
    let i = start;
    for (; i < length; i++) {
      const c = text.charCodeAt(i);
      if (c === separatorCode && (!pair || text.charCodeAt(i + 1) === 10)) break;
      if (c === delimiterCode && row.count < limit) {
        row.push(from, i);
        from = i + 1;
      }
    }
    if (row.count < limit) row.push(from, i);
    row.empty = i === start;
    if (i >= length) this.done = true;
    this.cursor = i + (pair ? 2 : 1);
    return true;
  }
}

/**
 * Rows of a text with double quotes: Papa Parse splits them, untyped and without header
 * objects, so its quoting rules hold exactly. `preview` stops it after that many rows.
 */
class QuotedSplitter implements RowSplitter {
  private readonly rows: string[][];
  private index = 0;

  constructor(text: string, delimiter: string, separator: string, preview: number) {
    this.rows = Papa.parse<string[]>(text, {
      delimiter,
      newline: separator as Papa.ParseConfig['newline'],
      header: false,
      dynamicTyping: false,
      skipEmptyLines: false,
      preview,
    }).data;
  }

  next(row: RowFields): boolean {
    if (this.index === this.rows.length) return false;
    const fields = this.rows[this.index++];
    row.values = fields;
    row.count = fields.length;
    row.empty = fields.length === 1 && fields[0] === '';
    return true;
  }
}

/** A splitter over `text` with the given delimiter (one character) and row separator. */
export function splitRows(text: string, delimiter: string, separator: string, preview = 0): RowSplitter {
  return text.includes('"')
    ? new QuotedSplitter(text, delimiter, separator, preview)
    : new PlainSplitter(text, delimiter, separator);
}
