import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { KeyboardEvent, PointerEvent, RefObject } from 'react';
import { flushSync } from 'react-dom';
import type { GridRow } from '../rundata/gridRow';
import type { PlotArea } from './chartLayout';
import {
  INITIAL_SELECTION,
  isChartKey,
  nextSelection,
  type ChartSelectionEvent,
  type ChartSelectionState,
} from './chartSelection';
import { rowUnderPointer } from './rowUnderPointer';

/** The state together with the grid it was made for. */
interface Held {
  grid: GridRow[];
  state: ChartSelectionState;
}

/**
 * The chart's selection wired to pointer, focus and key events. Pointer moves
 * are applied once per frame, the latest winning. A new grid resets the
 * selection as a derived value, in the same render that draws the grid.
 */
export function useChartSelection(
  rootRef: RefObject<HTMLElement | null>,
  grid: GridRow[],
  plot: PlotArea,
  positions: number[],
) {
  const [held, setHeld] = useState<Held>({ grid, state: INITIAL_SELECTION });
  const state = held.grid === grid ? held.state : nextSelection(held.state, { type: 'newGrid' });

  const gridRef = useRef(grid);
  const layoutRef = useRef({ plot, positions });
  useLayoutEffect(() => {
    gridRef.current = grid;
    layoutRef.current = { plot, positions };
  });

  const dispatch = useCallback((event: ChartSelectionEvent) => {
    const current = gridRef.current;
    setHeld((prev) => {
      const base = prev.grid === current ? prev.state : nextSelection(prev.state, { type: 'newGrid' });
      const next = nextSelection(base, event);
      return next === prev.state && prev.grid === current ? prev : { grid: current, state: next };
    });
  }, []);

  const pendingPointer = useRef<{ x: number; y: number } | null>(null);
  const frame = useRef<number | null>(null);

  const applyPointer = useCallback(() => {
    frame.current = null;
    const pointer = pendingPointer.current;
    const root = rootRef.current;
    if (!pointer || !root) return;
    const rect = root.getBoundingClientRect();
    const x = Math.round(pointer.x - rect.left);
    const y = pointer.y - rect.top;
    const { plot: p, positions: xs } = layoutRef.current;
    const inside = x >= p.x0 && x <= p.x1 && y >= p.y0 && y <= p.y1;
    // Commit inside this frame, so the hover marks are painted with it.
    flushSync(() => dispatch(inside ? { type: 'pointer', index: rowUnderPointer(x, xs), y } : { type: 'pointerOut' }));
  }, [rootRef, dispatch]);

  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  const handlers = {
    onPointerMove: (event: PointerEvent) => {
      pendingPointer.current = { x: event.clientX, y: event.clientY };
      frame.current ??= requestAnimationFrame(applyPointer);
    },
    onPointerLeave: () => {
      pendingPointer.current = null;
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = null;
      dispatch({ type: 'pointerOut' });
    },
    onFocus: () => dispatch({ type: 'focus' }),
    onBlur: () => dispatch({ type: 'blur' }),
    onKeyDown: (event: KeyboardEvent) => {
      if (isChartKey(event.key)) event.preventDefault();
      dispatch({ type: 'key', key: event.key, rowCount: grid.length });
    },
  };

  return { selection: state.selection, hidden: state.hidden, handlers };
}
