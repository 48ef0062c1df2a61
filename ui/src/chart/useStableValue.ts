import { useRef } from 'react';

/** The previous value while `same` says nothing has changed, so memoised work downstream is kept. */
export function useStableValue<T>(value: T, same: (a: T, b: T) => boolean): T {
  const kept = useRef(value);
  // A memo by value: the ref holds the value last handed out and is read and
  // replaced only here, in render, never by an event or effect.
  /* eslint-disable react-hooks/refs */
  if (kept.current !== value && !same(kept.current, value)) kept.current = value;
  return kept.current;
  /* eslint-enable react-hooks/refs */
}
