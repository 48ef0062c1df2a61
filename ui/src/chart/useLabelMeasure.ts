import { useLayoutEffect, useMemo, useState, type RefObject } from 'react';
import { TextMeasure } from './textMeasure';

/**
 * Measures label text in the font the chart renders it in, read from the
 * chart's root once it is in the page; null until then.
 */
export function useLabelMeasure(rootRef: RefObject<HTMLElement | null>): TextMeasure | null {
  const [fontFamily, setFontFamily] = useState<string | null>(null);
  useLayoutEffect(() => {
    if (rootRef.current) setFontFamily(getComputedStyle(rootRef.current).fontFamily);
  }, [rootRef]);
  return useMemo(() => (fontFamily === null ? null : new TextMeasure(fontFamily)), [fontFamily]);
}
