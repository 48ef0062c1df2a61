import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { decodeRunBytes, parseRunText } from '../test-support/papaRunReader';
import { acceptAlert, chooseFile, startProgram, type Program } from './harness';

// Run files in awkward dialects, read by the real program's web view (its own file reading,
// text decoder and engine), each checked against the former Papa-based reader run here.

const REJECTED = 'CSV Format wird nicht erkannt. Benötigt: RPM, Torque, Power.';

function utf16(text: string, bigEndian: boolean): Uint8Array {
  const bytes = new Uint8Array(2 + text.length * 2);
  bytes.set(bigEndian ? [0xfe, 0xff] : [0xff, 0xfe]);
  for (let i = 0; i < text.length; i++) {
    const [hi, lo] = [text.charCodeAt(i) >> 8, text.charCodeAt(i) & 0xff];
    bytes.set(bigEndian ? [hi, lo] : [lo, hi], 2 + i * 2);
  }
  return bytes;
}

const utf8 = (text: string) => new TextEncoder().encode(text);
const concat = (...parts: Uint8Array[]) => new Uint8Array(parts.flatMap((part) => [...part]));

/** Rows from 7000 rpm down, in steps of 10 (so they need sorting), `each` making the cells. */
function rows(count: number, each: (rpm: number, i: number) => string[], delimiter: string, separator: string): string {
  return Array.from({ length: count }, (_, i) => each(7000 - i * 10, i).join(delimiter)).join(separator);
}

const FILES: [string, Uint8Array][] = [
  [
    'UTF-16LE, semicolons, CR LF, a quoted name holding the delimiter, decimal commas dropped',
    utf16(`Zeit;"Drehzahl; 1/min";Drehmoment;Leistung\r\n${rows(300, (rpm, i) => [`${i}`, `${rpm}`, i % 7 ? '250.5' : '250,5', i % 7 ? '120' : '120,4'], ';', '\r\n')}\r\n`, false),
  ],
  ['UTF-16BE, tabs, CR only', utf16(`RPM\tTorque\tPower\r${rows(120, (rpm) => [`${rpm}`, '180', '90'], '\t', '\r')}`, true)],
  [
    'UTF-8 with a mark, quoted cells, doubled quotes, a line break inside quotes, empty lines',
    utf8(`\ufeff"Note","RPM","Torque","Power"\n\n${rows(200, (rpm, i) => [`"a ""${i}""\nb"`, `"${rpm}"`, `${i % 5}`, '""'], ',', '\n\n')}`),
  ],
  ['invalid UTF-8 bytes before the names', concat(new Uint8Array([0x44, 0xfc, 0x2c]), utf8(`Drehzahl (1/min),Drehmoment,Leistung\n${rows(50, (rpm) => ['x', `${rpm}`, '1', '2'], ',', '\n')}`))],
];

describe('reading run files in the real program', () => {
  let program: Program;
  let dir: string;
  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'torkvane-run-files-'));
    program = await startProgram();
  });
  afterAll(async () => {
    await program?.close();
    rmSync(dir, { recursive: true, force: true });
  });

  it.each(FILES)('%s', async (name, bytes) => {
    const expected = parseRunText(decodeRunBytes(bytes));
    expect(expected?.length).toBeGreaterThan(0);
    const path = join(dir, `${name.slice(0, 20)}.csv`);
    writeFileSync(path, bytes);
    const { browser } = program;
    await chooseFile(browser, '[data-testid="base-upload-input"]', path);
    const count = await browser.$('[data-testid="base-count"]');
    await count.waitForExist({ timeout: 10_000 });
    expect(await count.getText()).toBe(`${expected?.length} Datenpunkte`);
    await browser.$('[data-testid="base-count-row"] button').click();
    await browser.$('[data-testid="base-upload-input"]').waitForExist({ timeout: 10_000 });
  });

  it('shows the format message for a file without a power column, and keeps the workspace empty', async () => {
    const path = join(dir, 'no-power.csv');
    writeFileSync(path, utf16('RPM;Torque\r\n1000;150\r\n', false));
    expect(parseRunText(decodeRunBytes(utf16('RPM;Torque\r\n1000;150\r\n', false)))).toBeNull();
    await chooseFile(program.browser, '[data-testid="base-upload-input"]', path);
    const { browser } = program;
    await browser.waitUntil(async () => (await browser.getAlertText().catch(() => '')) === REJECTED, { timeout: 10_000 });
    await acceptAlert(browser);
    expect(await browser.$('[data-testid="base-count-row"]').isExisting()).toBe(false);
  });
});
