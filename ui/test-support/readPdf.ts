// A strict reader for the small, uncompressed PDF files the report writer makes.
// Tests use it to look at every part of a written file: it follows the
// cross-reference table to each object and fails loudly on anything it does not
// expect, so a broken offset or length is a test failure rather than a guess.

export type PdfValue =
  | number
  | boolean
  | null
  | PdfName
  | PdfString
  | PdfRef
  | PdfValue[]
  | PdfDict;

export class PdfName {
  constructor(readonly name: string) {}
}

export class PdfString {
  /** `text` holds one character per byte; `hex` tells how it was written. */
  constructor(
    readonly text: string,
    readonly hex: boolean,
  ) {}
}

export class PdfRef {
  constructor(
    readonly num: number,
    readonly gen: number,
  ) {}
}

export class PdfDict {
  constructor(readonly entries: Map<string, PdfValue>) {}

  get(key: string): PdfValue | undefined {
    return this.entries.get(key);
  }

  keys(): string[] {
    return [...this.entries.keys()].sort();
  }
}

export interface PdfObject {
  num: number;
  value: PdfValue;
  /** The stream's bytes exactly as stored, when the object is a stream. */
  stream?: Uint8Array;
}

export interface PdfFile {
  bytes: Uint8Array;
  /** The file as text, one character per byte. */
  text: string;
  objects: Map<number, PdfObject>;
  trailer: PdfDict;
  resolve(value: PdfValue | undefined): PdfValue | undefined;
}

export function bytesToLatin1(bytes: Uint8Array): string {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return text;
}

class Lexer {
  pos: number;
  constructor(
    private readonly text: string,
    start: number,
  ) {
    this.pos = start;
  }

  private skipSpace(): void {
    for (;;) {
      const c = this.text[this.pos];
      if (c === ' ' || c === '\n' || c === '\r' || c === '\t' || c === '\f' || c === '\0') {
        this.pos++;
      } else if (c === '%') {
        while (this.pos < this.text.length && this.text[this.pos] !== '\n') this.pos++;
      } else {
        return;
      }
    }
  }

  private token(): string {
    this.skipSpace();
    const start = this.pos;
    while (this.pos < this.text.length && !/[\s()<>[\]{}/%]/.test(this.text[this.pos])) this.pos++;
    if (this.pos === start) throw new Error(`unexpected ${JSON.stringify(this.text[start])} at ${start}`);
    return this.text.slice(start, this.pos);
  }

  expectKeyword(word: string): void {
    const found = this.token();
    if (found !== word) throw new Error(`expected ${word}, found ${found} at ${this.pos}`);
  }

  value(): PdfValue {
    this.skipSpace();
    const c = this.text[this.pos];
    if (c === '/') {
      this.pos++;
      return new PdfName(this.token());
    }
    if (c === '[') {
      this.pos++;
      const items: PdfValue[] = [];
      for (;;) {
        this.skipSpace();
        if (this.text[this.pos] === ']') {
          this.pos++;
          return items;
        }
        items.push(this.value());
      }
    }
    if (c === '<' && this.text[this.pos + 1] === '<') {
      this.pos += 2;
      const entries = new Map<string, PdfValue>();
      for (;;) {
        this.skipSpace();
        if (this.text.startsWith('>>', this.pos)) {
          this.pos += 2;
          return new PdfDict(entries);
        }
        const key = this.value();
        if (!(key instanceof PdfName)) throw new Error(`dictionary key expected at ${this.pos}`);
        if (entries.has(key.name)) throw new Error(`duplicate key /${key.name}`);
        entries.set(key.name, this.value());
      }
    }
    if (c === '<') {
      const end = this.text.indexOf('>', this.pos);
      const digits = this.text.slice(this.pos + 1, end);
      this.pos = end + 1;
      return new PdfString(digits, true);
    }
    if (c === '(') return this.literalString();
    const word = this.token();
    if (word === 'true' || word === 'false') return word === 'true';
    if (word === 'null') return null;
    if (!/^[+-]?(\d+\.?\d*|\.\d+)$/.test(word)) throw new Error(`unknown token ${word}`);
    const num = Number(word);
    // An indirect reference is "num gen R".
    const save = this.pos;
    if (/^\d+$/.test(word)) {
      const m = /^\s+(\d+)\s+R(?![^\s()<>[\]{}/%])/.exec(this.text.slice(this.pos, this.pos + 24));
      if (m) {
        this.pos += m[0].length;
        return new PdfRef(num, Number(m[1]));
      }
    }
    this.pos = save;
    return num;
  }

  private literalString(): PdfString {
    let depth = 0;
    let out = '';
    for (;;) {
      const c = this.text[this.pos++];
      if (c === undefined) throw new Error('unterminated string');
      if (c === '\\') {
        const e = this.text[this.pos++];
        const escapes: Record<string, string> = { n: '\n', r: '\r', t: '\t', b: '\b', f: '\f' };
        if (e in escapes) out += escapes[e];
        else if (/[0-7]/.test(e)) {
          let oct = e;
          while (oct.length < 3 && /[0-7]/.test(this.text[this.pos])) oct += this.text[this.pos++];
          out += String.fromCharCode(parseInt(oct, 8) & 0xff);
        } else if (e !== '\n') out += e;
        continue;
      }
      if (c === '(') {
        if (depth++ === 0) continue;
      } else if (c === ')') {
        if (--depth === 0) return new PdfString(out, false);
      }
      out += c;
    }
  }
}

/** Reads a classic (table-based, unencrypted) PDF file through its cross-reference table. */
export function readPdf(bytes: Uint8Array): PdfFile {
  const text = bytesToLatin1(bytes);
  const tail = /startxref\n(\d+)\n%%EOF\n?$/.exec(text);
  if (!tail) throw new Error('no startxref/%%EOF at the end of the file');
  const xrefAt = Number(tail[1]);
  if (!text.startsWith('xref\n', xrefAt)) throw new Error('startxref does not point at the xref table');
  const sub = /^xref\n0 (\d+)\n/.exec(text.slice(xrefAt, xrefAt + 40));
  if (!sub) throw new Error('the xref table has not exactly one subsection from 0');
  const count = Number(sub[1]);
  let at = xrefAt + sub[0].length;
  const offsets = new Map<number, number>();
  for (let num = 0; num < count; num++, at += 20) {
    const entry = /^(\d{10}) (\d{5}) ([nf])[ \r]\n$/.exec(text.slice(at, at + 20));
    if (!entry) throw new Error(`bad xref entry ${num}`);
    if (entry[3] === 'n') offsets.set(num, Number(entry[1]));
  }
  const trailerLex = new Lexer(text, at);
  trailerLex.expectKeyword('trailer');
  const trailer = trailerLex.value();
  if (!(trailer instanceof PdfDict)) throw new Error('trailer is not a dictionary');

  const objects = new Map<number, PdfObject>();
  for (const [num, offset] of offsets) {
    const lex = new Lexer(text, offset);
    lex.expectKeyword(String(num));
    lex.expectKeyword('0');
    lex.expectKeyword('obj');
    const value = lex.value();
    const object: PdfObject = { num, value };
    const rest = text.slice(lex.pos, lex.pos + 16);
    if (/^\s*stream/.test(rest)) {
      if (!(value instanceof PdfDict)) throw new Error(`stream ${num} without a dictionary`);
      const head = /^\s*stream\r?\n/.exec(rest)!;
      const start = lex.pos + head[0].length;
      const length = value.get('Length');
      if (typeof length !== 'number') throw new Error(`stream ${num} has no direct /Length`);
      object.stream = bytes.subarray(start, start + length);
      lex.pos = start + length;
      if (!/^\r?\n?endstream/.test(text.slice(lex.pos, lex.pos + 12))) {
        throw new Error(`stream ${num}: /Length ${length} does not end at endstream`);
      }
      lex.pos = text.indexOf('endstream', lex.pos) + 'endstream'.length;
    }
    lex.expectKeyword('endobj');
    objects.set(num, object);
  }

  const resolve = (value: PdfValue | undefined): PdfValue | undefined => {
    if (!(value instanceof PdfRef)) return value;
    const target = objects.get(value.num);
    if (!target) throw new Error(`dangling reference ${value.num} ${value.gen} R`);
    return target.value;
  };
  return { bytes, text, objects, trailer, resolve };
}
