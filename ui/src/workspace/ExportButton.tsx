import { Download } from 'lucide-react';
import { useLayoutEffect, useRef } from 'react';
import type { MouseEvent } from 'react';

export interface ExportButtonProps {
  allowed: boolean;
  running: boolean;
  onExport(): void;
}

/**
 * A press made while the button was disabled must not count: while an export
 * holds the page's thread, WebKit queues the second click of a double click and
 * dispatches it once the export is over and the button enabled again. Its
 * `timeStamp` still tells when the user pressed, so a click made during the
 * last disabled spell is dropped.
 */
export function ExportButton({ allowed, running, onExport }: ExportButtonProps) {
  // The last disabled spell, from..until (until is open while it lasts).
  const disabledSpell = useRef({ from: 0, until: Number.POSITIVE_INFINITY });
  useLayoutEffect(() => {
    const now = performance.now();
    disabledSpell.current = allowed
      ? { from: disabledSpell.current.from, until: now }
      : { from: now, until: Number.POSITIVE_INFINITY };
  }, [allowed]);
  const press = (event: MouseEvent<HTMLButtonElement>) => {
    const { from, until } = disabledSpell.current;
    if (event.timeStamp >= from && event.timeStamp < until) return;
    onExport();
  };
  return (
    <button type="button" className="export-button" data-testid="export-button" disabled={!allowed} onClick={press}>
      <Download size={16} strokeWidth={2} aria-hidden />
      <span>{running ? 'Generiere...' : 'PDF Exportieren'}</span>
    </button>
  );
}
