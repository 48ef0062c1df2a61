import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Mock } from 'vitest';
import { FORMAT_MESSAGE, decodeRunBytes, parseRunText, readRunFile } from './readRunFile';
import type { RunPoint } from './runPoint';
import { splitRows } from './splitRows';

// The real splitter, which a test can make fail once.
vi.mock('./splitRows', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./splitRows')>();
  return { ...actual, splitRows: vi.fn(actual.splitRows) };
});

const pts = (...rows: [number, number, number][]): RunPoint[] => rows.map(([rpm, torque, power]) => ({ rpm, torque, power }));

describe('parseRunText on whole files', () => {
  it.each<[string, string, RunPoint[] | null]>([
    [
      'CR LF, a units row, an empty line and an empty cell',
      'RPM,Torque (Nm),Power (PS)\r\n1/min,Nm,PS\r\n2000,180.5,51.3\r\n1500,160,34\r\n1500,161,35\r\n0,0,0\r\n\r\n2500,,60',
      pts([1500, 160, 34], [1500, 161, 35], [2000, 180.5, 51.3], [2500, 0, 60]),
    ],
    [
      'semicolons with decimal commas',
      'Drehzahl;Drehmoment;Leistung\n3000;250;105\n3500;262,5;120,4\n4000;270,5;150,1',
      pts([3000, 250, 105]),
    ],
    ['comma and semicolon on every row: the comma stays', 'RPM,Torque;Power\n1000,150;80\n1100,155;85', []],
    ['CR only', 'RPM,Torque,Power\r1000,150,80\r1100,155,85', pts([1000, 150, 80], [1100, 155, 85])],
    ['LF first, CR kept at the end of the last field', 'RPM,Torque,Power\n1000,150,80\r\n1100,155,85\r\n', pts([1000, 150, 80], [1100, 155, 85])],
    ['tab delimited', 'rpm\ttorque\tpower\n1000\t150\t80', pts([1000, 150, 80])],
    ['negative torque with positive power stays', 'RPM,Torque,Power\n1000,-5,80', pts([1000, -5, 80])],
    ['a row starting with # is data', 'RPM,Torque,Power\n#1,2,3\n1000,150,80', pts([1000, 150, 80])],
    ['empty lines and empty quoted lines before the header', '\n""\nRPM,Torque,Power\n1000,150,80', pts([1000, 150, 80])],
    ['quoted header names and values', '"RPM","Torque, Nm","Power"\n"1000","150","8""0"\n"1100" ,155,85', pts([1000, 150, 0], [1100, 155, 85])],
    ['a closing quote as the last character of the text', 'RPM,Torque,Power\n1000,150,"80"', pts([1000, 150, 80])],
    ['a delimiter and line break inside quotes', 'RPM,Note,Torque,Power\n1000,"a,\nb",150,80', pts([1000, 150, 80])],
    ['a blank before a quote makes it ordinary text', 'RPM,Torque,Power\n1000, "150",80', pts([1000, 0, 80])],
    ['an unclosed quote takes the rest of the text', 'RPM,Torque,Power\n1000,150,80\n1100,"155,85\n1200,160,90', pts([1000, 150, 80])],
    ['long rows are cut, short rows lack their last columns', 'RPM,Torque,Power\n1000,150,80,99,98\n1100,155', pts([1000, 150, 80], [1100, 155, 0])],
    ['infinite speeds last, in file order', 'RPM,Torque,Power\nInfinity,1,0\n1000,150,80\n1e400,2,0', pts([1000, 150, 80], [Infinity, 1, 0], [Infinity, 2, 0])],
    ['filter: zero speed, and neither torque nor power positive', 'RPM,Torque,Power\n0,150,80\n-1000,150,80\n1000,0,-1\n1000,-1,0\n1000,0,1', pts([1000, 0, 1])],
    ['blank and delimiter-only lines are data rows that fail the filter', 'RPM,Torque,Power\n1000,150,80\n   \n,,\n1100,155,85', pts([1000, 150, 80], [1100, 155, 85])],
  ])('%s', (_, text, expected) => {
    expect(parseRunText(text)).toEqual(expected);
  });

  it.each<[string, string]>([
    ['a one-column file', 'RPM\n1000\n1100'],
    ['a first data row of blanks', 'RPM,Torque,Power\n   \n1000,150,80'],
    ['a first data row without the power field', 'RPM,Torque,Power\n1000,150\n1100,155,85'],
    ['an empty file', ''],
    ['empty lines only', '\r\n\r\n'],
    ['a header alone', 'RPM,Torque,Power\n'],
  ])('rejects %s', (_, text) => {
    expect(parseRunText(text)).toBeNull();
  });
});

describe('column detection', () => {
  // Each column holds its own number, so the delivered point shows which columns were taken.
  it.each<[string, string, RunPoint | null]>([
    ['Engine Speed,RPM,Power (kW),Power (PS),Torque', '1,2,3,4,5', { rpm: 2, torque: 5, power: 3 }],
    ['Motordrehzahl,Drehmoment [Nm],Leistung [PS]', '1,2,3', { rpm: 1, torque: 2, power: 3 }],
    ['rpm,torque/power', '1,2', { rpm: 1, torque: 2, power: 2 }],
    ['RPM,Power,Power', '1,2,3', null],
    ['RPM,Torque,Power,Power', '1,2,3,4', { rpm: 1, torque: 2, power: 3 }],
    ['ENGINE-RPM,MAX TORQUE,PEAK POWER', '1,2,3', { rpm: 1, torque: 2, power: 3 }],
    ['DREHZAHL,DREHMOMENT,LEISTUNG', '1,2,3', { rpm: 1, torque: 2, power: 3 }],
    // Default lower-casing turns İ into i and a combining dot, which breaks the word.
    ['RPM,TORQUE,LEİSTUNG,POWER', '1,2,3,4', { rpm: 1, torque: 2, power: 4 }],
  ])('%s', (header, row, expected) => {
    expect(parseRunText(`${header}\n${row}`)).toEqual(expected === null ? null : [expected]);
  });

  it('handles duplicate names without a console warning', () => {
    const warn = vi.spyOn(console, 'warn');
    expect(parseRunText('RPM,Power,Torque,Power\n1,2,3,4')).toEqual(pts([1, 3, 2]));
    expect(warn).not.toHaveBeenCalled();
    warn.mockRestore();
  });

  it('renames duplicates also when empty lines precede the header', () => {
    // The splitter renames duplicate names only on the text's very first line.
    expect(parseRunText('\nRPM,Torque,Power,Power\n1,2,3,4')).toEqual(pts([1, 2, 3]));
    expect(parseRunText('\r\n\r\nrpm,power,torque,power\r\n1,2,3,4')).toEqual(pts([1, 3, 2]));
  });

});

describe('readRunFile', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  const text = 'RPM,Torque,Power\n1000,150,80';
  const utf16 = (s: string, bigEndian: boolean) => {
    const bytes = new Uint8Array(s.length * 2);
    for (let i = 0; i < s.length; i++) {
      const [hi, lo] = [s.charCodeAt(i) >> 8, s.charCodeAt(i) & 0xff];
      bytes.set(bigEndian ? [hi, lo] : [lo, hi], i * 2);
    }
    return bytes;
  };

  /** Reads `parts` as a File and resolves with the delivered run, or the message shown. */
  function read(parts: BlobPart[]): Promise<{ run?: RunPoint[]; message?: string }> {
    return new Promise((resolve) => {
      vi.stubGlobal('alert', (message: string) => resolve({ message }));
      readRunFile(new File(parts, 'run.csv'), (run) => resolve({ run }));
    });
  }

  it.each<[string, BlobPart[]]>([
    ['plain UTF-8', [text]],
    ['UTF-8 with a mark', [new Uint8Array([0xef, 0xbb, 0xbf]), text]],
    ['UTF-16LE with a mark', [new Uint8Array([0xff, 0xfe]), utf16(text, false)]],
    ['UTF-16BE with a mark', [new Uint8Array([0xfe, 0xff]), utf16(text, true)]],
  ])('decodes %s', async (_, parts) => {
    expect(await read(parts)).toEqual({ run: pts([1000, 150, 80]) });
  });

  it('keeps a second mark as part of the first column name', async () => {
    const marked = [new Uint8Array([0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf]), 'X\u00e4,RPM,Torque,Power\n1,1000,150,80'];
    expect(await read(marked)).toEqual({ run: pts([1000, 150, 80]) });
  });

  it('turns invalid bytes into U+FFFD and still reads the ASCII columns', async () => {
    // A Latin-1 "Drehzahl (1/min)" column with an ü in front of it.
    const latin1 = [new Uint8Array([0x44, 0xfc, 0x2c]), 'Drehzahl (1/min),Drehmoment,Leistung\n1,1000,1,2'];
    expect(await read(latin1)).toEqual({ run: pts([1000, 1, 2]) });
    expect(decodeRunBytes(new Uint8Array([0x41, 0xfc, 0x42]))).toBe('A\ufffdB');
    expect(decodeRunBytes(new Uint8Array([0xff, 0xfe, 0x41, 0x00, 0x42]))).toBe('A\ufffd');
  });

  it('shows the message and delivers nothing when a column is missing', async () => {
    expect(await read(['RPM,Power\n1000,80'])).toEqual({ message: FORMAT_MESSAGE });
  });

  it('delivers an empty run without a message when every row is dropped', async () => {
    expect(await read(['RPM,Torque,Power\n0,0,0'])).toEqual({ run: [] });
  });

  const unreadable = () => {
    const file = new File(['x'], 'gone.csv');
    Object.defineProperty(file, 'arrayBuffer', { value: () => Promise.reject(new DOMException('gone', 'NotFoundError')) });
    return file;
  };
  const outOfMemory = () => {
    throw new RangeError('Out of memory');
  };

  // Whatever throws inside a read, what the user sees stays: the run, the format message, or
  // nothing; and nothing escapes as an unhandled rejection.
  it.each<{ name: string; file: () => File; arrange?: (onRun: Mock, alert: Mock) => void; delivered: number; shown: string[] }>([
    { name: 'the file cannot be read', file: unreadable, delivered: 0, shown: [] },
    {
      name: 'the text is too large to decode',
      file: () => new File([text], 'run.csv'),
      arrange: () => vi.stubGlobal('TextDecoder', class { decode = outOfMemory; }),
      delivered: 0,
      shown: [],
    },
    {
      name: 'the rows are too many to split',
      file: () => new File([text], 'run.csv'),
      arrange: () => vi.mocked(splitRows).mockImplementationOnce(outOfMemory),
      delivered: 0,
      shown: [],
    },
    {
      name: 'the completion throws',
      file: () => new File([text], 'run.csv'),
      arrange: (onRun) => onRun.mockImplementation(outOfMemory),
      delivered: 1,
      shown: [],
    },
    {
      name: 'the message box throws',
      file: () => new File(['RPM,Power\n1000,80'], 'run.csv'),
      arrange: (_, alert) => alert.mockImplementation(outOfMemory),
      delivered: 0,
      shown: [FORMAT_MESSAGE],
    },
  ])('ends quietly when $name', async ({ file, arrange, delivered, shown }) => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    try {
      const [onRun, alert] = [vi.fn(), vi.fn()];
      vi.stubGlobal('alert', alert);
      arrange?.(onRun, alert);
      await expect(readRunFile(file(), onRun)).resolves.toBeUndefined();
      // Node reports unhandled rejections once the microtasks have run out.
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(onRun).toHaveBeenCalledTimes(delivered);
      expect(alert.mock.calls).toEqual(shown.map((message) => [message]));
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off('unhandledRejection', unhandled);
    }
  });
});
