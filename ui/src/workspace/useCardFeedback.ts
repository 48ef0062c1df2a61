import { useEffect, useLayoutEffect, useRef } from 'react';
import type { FocusEvent } from 'react';
import type { Announce } from './announcement';

/** Marks the control that stands in a card's swapping place: the upload zone or the count row's button. */
export const SWAP_FOCUS = { 'data-swap-focus': '' };

/**
 * A run card swaps its upload zone and its count row when the run is loaded or
 * cleared. The control that had focus goes with it, and focus would fall to the
 * page: hand it to the control that now stands there. Each swap is announced.
 */
export function useCardFeedback(count: number, loadedText: string, clearedText: string, announce: Announce) {
  const cardRef = useRef<HTMLElement>(null);
  const focused = useRef<Element | null>(null);
  const loaded = count > 0;

  useLayoutEffect(() => {
    const last = focused.current;
    focused.current = null;
    const active = document.activeElement;
    if (last && !last.isConnected && (active === null || active === document.body)) {
      cardRef.current?.querySelector<HTMLElement>('[data-swap-focus]')?.focus();
    }
  }, [loaded]);

  const shownCount = useRef(count);
  useEffect(() => {
    if (shownCount.current === count) return;
    shownCount.current = count;
    announce(count > 0 ? loadedText : clearedText);
    // Only a change of the count speaks; a rename alone does not.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [count, announce]);

  return {
    cardRef,
    onFocus: (event: FocusEvent) => {
      focused.current = event.target;
    },
    onBlur: (event: FocusEvent) => {
      const left = event.target;
      // Focus that moved on inside the page clears the mark; a control that was
      // removed is gone by now, and a window that lost focus keeps it.
      queueMicrotask(() => {
        if (focused.current === left && left.isConnected && document.hasFocus()) focused.current = null;
      });
    },
  };
}
