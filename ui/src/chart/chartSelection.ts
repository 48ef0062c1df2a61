/**
 * What the chart's hover and keyboard inspection shows, as a pure state machine:
 * every pointer, focus and key event maps the state to the next one.
 */

/** The selected row and where the tooltip points: the pointer's y, or null for the keyboard. */
export interface Selection {
  index: number;
  pointerY: number | null;
}

export interface ChartSelectionState {
  selection: Selection | null;
  /** Hidden by Escape (or Enter) until the selected place next changes. */
  hidden: boolean;
  /** The row selected last, where the keyboard goes on after the selection was cleared. */
  lastIndex: number | null;
  /** Only the first focus selects the first row. */
  focusedBefore: boolean;
}

export type ChartSelectionEvent =
  | { type: 'pointer'; index: number; y: number }
  | { type: 'pointerOut' }
  | { type: 'focus' }
  | { type: 'blur' }
  | { type: 'key'; key: string; rowCount: number }
  /** A new grid moves every row: start over with nothing selected. */
  | { type: 'newGrid' };

export const INITIAL_SELECTION: ChartSelectionState = {
  selection: null,
  hidden: false,
  lastIndex: null,
  focusedBefore: false,
};

/** The keys the chart handles in place of the page (no scrolling, no activation). */
export function isChartKey(key: string): boolean {
  return key === 'Enter' || Object.hasOwn(MOVES, key);
}

/** Rows a page key moves: a tenth of the rows, at least one. */
export function pageStep(rowCount: number): number {
  return Math.max(1, Math.ceil(rowCount / 10));
}

/**
 * Where each moving key goes from the current row. The arrows do nothing at
 * their end; Home, End and the page keys stop at the first or last row.
 */
const MOVES: Record<string, (current: number, rowCount: number) => number> = {
  ArrowRight: (current) => current + 1,
  ArrowLeft: (current) => current - 1,
  Home: () => 0,
  End: (_current, rowCount) => rowCount - 1,
  PageDown: (current, rowCount) => Math.min(rowCount - 1, current + pageStep(rowCount)),
  PageUp: (current, rowCount) => Math.max(0, current - pageStep(rowCount)),
};

/** The next state; the very same object when nothing changes, so React skips the render. */
export function nextSelection(state: ChartSelectionState, event: ChartSelectionEvent): ChartSelectionState {
  switch (event.type) {
    case 'pointer':
      return select(state, { index: event.index, pointerY: event.y });
    case 'pointerOut':
      return state.selection?.pointerY != null ? select(state, null) : state;
    case 'focus': {
      if (state.focusedBefore) return state;
      const focused = { ...state, focusedBefore: true };
      return state.selection?.pointerY == null ? select(focused, { index: 0, pointerY: null }) : focused;
    }
    case 'blur':
      return select(state, null);
    case 'key':
      return onKey(state, event.key, event.rowCount);
    case 'newGrid':
      return state.selection === null && !state.hidden && state.lastIndex === null
        ? state
        : { ...state, selection: null, hidden: false, lastIndex: null };
  }
}

function onKey(state: ChartSelectionState, key: string, rowCount: number): ChartSelectionState {
  const current = state.selection?.index ?? state.lastIndex;
  const move = Object.hasOwn(MOVES, key) ? MOVES[key] : undefined;
  if (move) {
    const next = current === null ? (key === 'End' ? rowCount - 1 : 0) : move(current, rowCount);
    if (next < 0 || next >= rowCount) return state;
    return select(state, { index: next, pointerY: null });
  }
  if (key === 'Enter') {
    if (state.selection) return { ...state, hidden: !state.hidden };
    if (current === null) return state;
    return { ...select(state, { index: current, pointerY: null }), hidden: false };
  }
  if (key === 'Escape') return state.hidden ? state : { ...state, hidden: true };
  return state;
}

function select(state: ChartSelectionState, next: Selection | null): ChartSelectionState {
  const prev = state.selection;
  if (prev === next || (prev && next && prev.index === next.index && prev.pointerY === next.pointerY)) return state;
  return {
    ...state,
    selection: next,
    // A new place ends a hide by Escape.
    hidden: next && prev?.index !== next.index ? false : state.hidden,
    lastIndex: next ? next.index : state.lastIndex,
  };
}
