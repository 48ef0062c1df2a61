/**
 * Splits a run file's text into rows and fields exactly as Papa Parse 5.7 does with a given
 * delimiter and row separator, which defines the accepted file format, without building the
 * rows: each row's fields come out as spans of the text, so that only the cells that are
 * needed ever become strings.
 *
 * Like Papa, a text without a double quote is cut plainly at each separator and delimiter;
 * any double quote anywhere switches the whole text to the quoting rules, which follow Papa's
 * parser step by step (including how it looks ahead for the closing quote).
 */

/** The fields of one row as spans of the text. */
export class RowFields {
  /** Number of fields found; with a field limit, at most that many. */
  count = 0;
  /** The row is one empty field: an empty line, or a line holding only "". */
  empty = false;
  // Typed arrays: a header of millions of columns costs 9 bytes a field here.
  starts = new Uint32Array(16);
  ends = new Uint32Array(16);
  /** 1 where the field was quoted: doubled quotes in its span stand for one. */
  quoted = new Uint8Array(16);

  push(start: number, end: number, quoted: boolean): void {
    if (this.count === this.starts.length) this.grow();
    this.starts[this.count] = start;
    this.ends[this.count] = end;
    this.quoted[this.count] = quoted ? 1 : 0;
    this.count++;
  }

  private grow(): void {
    const starts = new Uint32Array(this.starts.length * 2);
    const ends = new Uint32Array(starts.length);
    const quoted = new Uint8Array(starts.length);
    starts.set(this.starts);
    ends.set(this.ends);
    quoted.set(this.quoted);
    [this.starts, this.ends, this.quoted] = [starts, ends, quoted];
  }

  /** The value of field `i`, as the splitter would have given it. */
  value(text: string, i: number): string {
    const raw = text.slice(this.starts[i], this.ends[i]);
    return this.quoted[i] ? raw.replace(/""/g, '"') : raw;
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
    // One pass over the characters: cheaper per row than a search call per field.
    let from = start;
    let i = start;
    for (; i < length; i++) {
      const c = text.charCodeAt(i);
      if (c === separatorCode && (!pair || text.charCodeAt(i + 1) === 10)) break;
      if (c === delimiterCode && row.count < limit) {
        row.push(from, i, false);
        from = i + 1;
      }
    }
    if (row.count < limit) row.push(from, i, false);
    row.empty = i === start;
    if (i >= length) this.done = true;
    this.cursor = i + (pair ? 2 : 1);
    return true;
  }
}

/** Rows of a text with double quotes, following Papa's parser loop. */
class QuotedSplitter implements RowSplitter {
  private cursor: number;
  private nextDelim: number;
  private nextNewline: number;
  private quoteSearch = -1;
  private done: boolean;

  constructor(
    private readonly text: string,
    private readonly delimiter: string,
    private readonly separator: string,
  ) {
    this.cursor = bodyStart(text);
    this.done = this.cursor === text.length;
    this.nextDelim = text.indexOf(delimiter, this.cursor);
    this.nextNewline = text.indexOf(separator, this.cursor);
  }

  /** Papa: white space only between the closing quote and `index` is skipped. */
  private extraSpaces(index: number): number {
    if (index === -1) return 0;
    const between = this.text.substring(this.quoteSearch + 1, index);
    return between && between.trim() === '' ? between.length : 0;
  }

  /** The last field: it runs to the end of the text. */
  private finish(row: RowFields, start: number, end: number, quoted: boolean): boolean {
    row.push(start, end, quoted);
    row.empty = row.count === 1 && start === end;
    this.done = true;
    return true;
  }

  next(row: RowFields): boolean {
    if (this.done) return false;
    const { text: input, delimiter: delim, separator: newline } = this;
    const inputLen = input.length;
    let { cursor, nextDelim, nextNewline } = this;
    row.count = 0;
    let rowEnd = -1;

    for (;;) {
      if (input[cursor] === '"') {
        let quoteSearch = cursor;
        cursor++;
        for (;;) {
          quoteSearch = input.indexOf('"', quoteSearch + 1);
          this.quoteSearch = quoteSearch;
          // Never closed: the rest of the text, as it stands.
          if (quoteSearch === -1) return this.finish(row, cursor, inputLen, false);
          if (quoteSearch === inputLen - 1) return this.finish(row, cursor, quoteSearch, true);
          if (input[quoteSearch + 1] === '"') {
            quoteSearch++;
            continue;
          }
          if (nextDelim !== -1 && nextDelim < quoteSearch + 1) nextDelim = input.indexOf(delim, quoteSearch + 1);
          if (nextNewline !== -1 && nextNewline < quoteSearch + 1) nextNewline = input.indexOf(newline, quoteSearch + 1);
          const checkUpTo = nextNewline === -1 ? nextDelim : Math.min(nextDelim, nextNewline);
          const spacesBeforeDelim = this.extraSpaces(checkUpTo);
          if (input[quoteSearch + 1 + spacesBeforeDelim] === delim) {
            row.push(cursor, quoteSearch, true);
            cursor = quoteSearch + 1 + spacesBeforeDelim + 1;
            if (nextDelim !== -1 && nextDelim < cursor) nextDelim = input.indexOf(delim, cursor);
            if (nextNewline !== -1 && nextNewline < cursor) nextNewline = input.indexOf(newline, cursor);
            break;
          }
          const spacesBeforeNewline = this.extraSpaces(nextNewline);
          if (input.startsWith(newline, quoteSearch + 1 + spacesBeforeNewline)) {
            row.push(cursor, quoteSearch, true);
            rowEnd = quoteSearch + 1 + spacesBeforeNewline + newline.length;
            if (nextDelim !== -1 && nextDelim < rowEnd) nextDelim = input.indexOf(delim, rowEnd);
            break;
          }
          // A quote followed by anything else is part of the value.
        }
        if (rowEnd >= 0) break;
        continue;
      }
      if (nextDelim !== -1 && (nextDelim < nextNewline || nextNewline === -1)) {
        row.push(cursor, nextDelim, false);
        cursor = nextDelim + 1;
        nextDelim = input.indexOf(delim, cursor);
        continue;
      }
      if (nextNewline !== -1) {
        row.push(cursor, nextNewline, false);
        rowEnd = nextNewline + newline.length;
        break;
      }
      return this.finish(row, cursor, inputLen, false);
    }
    this.cursor = rowEnd;
    this.nextDelim = nextDelim;
    this.nextNewline = input.indexOf(newline, rowEnd);
    row.empty = row.count === 1 && row.starts[0] === row.ends[0];
    return true;
  }
}

/** A splitter over `text` with the given delimiter (one character) and row separator. */
export function splitRows(text: string, delimiter: string, separator: string): RowSplitter {
  return text.includes('"') ? new QuotedSplitter(text, delimiter, separator) : new PlainSplitter(text, delimiter, separator);
}
