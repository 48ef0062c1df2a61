import { describe, expect, it } from 'vitest';
import { detectDelimiter, detectRowSeparator } from './detectDialect';

describe('dialect detection', () => {
  it.each<[string, string]>([
    ['a\nb\rc', '\n'],
    ['a\r\nb\r\nc', '\r\n'],
    ['a\rb\rc\r\nd', '\r'],
    ['a\r\nb\rc\r\nd', '\r\n'],
    ['"x\r\ny"\nb', '\n'],
    ['abc', '\n'],
  ])('row separator of %j is %j', (text, expected) => {
    expect(detectRowSeparator(text)).toBe(expected);
  });

  it('reads the row separator from the first 1 MiB only', () => {
    const head = 'x'.repeat(1024 * 1024);
    expect(detectRowSeparator(`${head}\r\nb`)).toBe('\n');
    expect(detectRowSeparator(`${head.slice(1)}\r\nb`)).toBe('\r');
  });

  it.each<[string, string, string]>([
    ['semicolon beats comma on a higher average', 'a;b;c\n1;2;3\n1;2,5;3', ';'],
    ['equal averages keep the earlier candidate', 'a,b;c\n1,2;3', ','],
    // Comma: average 2.5, variation 3; semicolon: average 2, variation 0. A lower average
    // never replaces the choice, even with less variation.
    ['lower variation alone does not win', 'a,b,c;d\n1,2;3\n4,5,6;7\n8,9;10', ','],
    ['a higher average with more variation does not win', 'a,b;c\n1,2;3;4;5\n6,7;8', ','],
    ['empty rows are left out of the scores', '\n\n\n\na|b\n1|2', '|'],
    ['no candidate reaches two fields: comma', 'a\nb\nc', ','],
    ['the record separator', 'a\u001eb\n1\u001e2', '\u001e'],
    ['only the first ten rows count', `a;b\n${'1;2\n'.repeat(9)}${'1,2,3,4,5\n'.repeat(20)}`, ';'],
    ['quoted delimiters do not count', '"a;b",c\n"1;2",3', ','],
  ])('%s', (_, text, expected) => {
    expect(detectDelimiter(text, detectRowSeparator(text))).toBe(expected);
  });
});
