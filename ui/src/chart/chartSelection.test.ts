import { describe, expect, it } from 'vitest';
import { INITIAL_SELECTION, nextSelection, pageStep, type ChartSelectionEvent, type ChartSelectionState } from './chartSelection';

const ROWS = 3;
const key = (k: string): ChartSelectionEvent => ({ type: 'key', key: k, rowCount: ROWS });
const pointer = (index: number, y = 100): ChartSelectionEvent => ({ type: 'pointer', index, y });
const focused = (over: Partial<ChartSelectionState> = {}): ChartSelectionState => ({
  ...INITIAL_SELECTION,
  focusedBefore: true,
  ...over,
});
const atKey = (index: number, over: Partial<ChartSelectionState> = {}) =>
  focused({ selection: { index, pointerY: null }, lastIndex: index, ...over });

describe('chart selection transitions', () => {
  it.each<[string, ChartSelectionState, ChartSelectionEvent[], ChartSelectionState]>([
    ['first focus selects the first row', INITIAL_SELECTION, [{ type: 'focus' }], atKey(0)],
    ['a later focus selects nothing', focused(), [{ type: 'focus' }], focused()],
    [
      'focus while the pointer selects keeps the pointer row',
      { ...INITIAL_SELECTION, selection: { index: 2, pointerY: 50 }, lastIndex: 2 },
      [{ type: 'focus' }],
      focused({ selection: { index: 2, pointerY: 50 }, lastIndex: 2 }),
    ],
    ['blur clears the selection, keeping the last row', atKey(1), [{ type: 'blur' }], focused({ lastIndex: 1 })],
    ['arrows move by one row', atKey(0), [key('ArrowRight'), key('ArrowRight'), key('ArrowLeft')], atKey(1)],
    ['no row past the last', atKey(2), [key('ArrowRight')], atKey(2)],
    ['no row before the first', atKey(0), [key('ArrowLeft')], atKey(0)],
    ['an arrow with nothing selected yet starts at the first row', focused(), [key('ArrowRight')], atKey(0)],
    ['after a blur the arrow goes on from the last row', focused({ lastIndex: 1 }), [key('ArrowRight')], atKey(2)],
    ['Enter hides and shows', atKey(1), [key('Enter')], atKey(1, { hidden: true })],
    ['Enter twice shows again', atKey(1), [key('Enter'), key('Enter')], atKey(1)],
    ['Enter after a blur shows the last row again', focused({ lastIndex: 2, hidden: true }), [key('Enter')], atKey(2)],
    ['Enter with no row ever selected does nothing', focused(), [key('Enter')], focused()],
    ['Escape hides', atKey(1), [key('Escape')], atKey(1, { hidden: true })],
    ['a new place ends a hide', atKey(1), [key('Escape'), key('ArrowRight')], atKey(2)],
    ['the same place keeps a hide', atKey(2), [key('Escape'), key('ArrowRight')], atKey(2, { hidden: true })],
    ['the pointer selects its row', focused(), [pointer(1, 80)], focused({ selection: { index: 1, pointerY: 80 }, lastIndex: 1 })],
    ['leaving the plot clears a pointer selection', focused(), [pointer(1), { type: 'pointerOut' }], focused({ lastIndex: 1 })],
    ['leaving the plot keeps a keyboard selection', atKey(1), [{ type: 'pointerOut' }], atKey(1)],
    ['a new grid starts over', atKey(1, { hidden: true }), [{ type: 'newGrid' }], focused()],
    ['other keys do nothing', atKey(1), [key('a')], atKey(1)],
  ])('%s', (_name, from, events, expected) => {
    expect(events.reduce(nextSelection, from)).toEqual(expected);
  });

  it.each<[string, ChartSelectionState, string[], number]>([
    ['Home goes to the first row', atKey(60), ['Home'], 0],
    ['End goes to the last row', atKey(3), ['End'], 120],
    ['PageDown moves a tenth of the rows', atKey(0), ['PageDown', 'PageDown'], 26],
    ['PageUp moves a tenth of the rows back', atKey(50), ['PageUp'], 37],
    ['PageDown stops at the last row', atKey(115), ['PageDown'], 120],
    ['PageUp stops at the first row', atKey(5), ['PageUp'], 0],
    ['End with nothing selected yet goes to the last row', focused(), ['End'], 120],
    ['PageDown with nothing selected yet starts at the first row', focused(), ['PageDown'], 0],
  ])('%s (121 rows)', (_name, from, keys, index) => {
    const events = keys.map((k): ChartSelectionEvent => ({ type: 'key', key: k, rowCount: 121 }));
    expect(events.reduce(nextSelection, from)).toEqual(atKey(index));
  });

  it('ends a hide by Escape when a jump reaches a new row, and keeps it at the same row', () => {
    const hidden = atKey(0, { hidden: true });
    expect(nextSelection(hidden, { type: 'key', key: 'End', rowCount: 5 })).toEqual(atKey(4));
    expect(nextSelection(hidden, { type: 'key', key: 'Home', rowCount: 5 })).toBe(hidden);
  });

  it.each([
    [1, 1],
    [9, 1],
    [10, 1],
    [11, 2],
    [121, 13],
  ])('a page of %i rows is %i', (rows, step) => {
    expect(pageStep(rows)).toBe(step);
  });

  it('returns the very same state when nothing changes, so no render follows', () => {
    const state = focused({ selection: { index: 1, pointerY: 80 }, lastIndex: 1 });
    for (const event of [pointer(1, 80), { type: 'focus' } as const, key('ArrowUp')]) {
      expect(nextSelection(state, event)).toBe(state);
    }
    expect(nextSelection(INITIAL_SELECTION, { type: 'newGrid' })).toBe(INITIAL_SELECTION);
    expect(nextSelection(atKey(0), key('ArrowLeft'))).toEqual(atKey(0));
  });
});
