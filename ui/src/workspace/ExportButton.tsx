import { useEffect, useRef } from 'react';
import { Download } from 'lucide-react';
import type { Announce } from './announcement';

export interface ExportButtonProps {
  allowed: boolean;
  running: boolean;
  /**
   * A press, with the time it was made (a press can be dispatched late) and its click count
   * (2 and more for the later clicks of a double click, 0 for a key).
   */
  onExport(madeAt: number, clickCount: number): void;
  announce: Announce;
}

export function ExportButton({ allowed, running, onExport, announce }: ExportButtonProps) {
  // The label changes on a button that is disabled meanwhile: say when the export starts and ends.
  const wasRunning = useRef(running);
  useEffect(() => {
    if (running === wasRunning.current) return;
    wasRunning.current = running;
    announce(running ? 'PDF wird generiert' : 'PDF Export beendet');
  }, [running, announce]);

  return (
    <button
      type="button"
      className="export-button"
      data-testid="export-button"
      disabled={!allowed}
      onClick={(event) => onExport(event.timeStamp, event.detail)}
    >
      <Download size={16} strokeWidth={2} aria-hidden />
      <span>{running ? 'Generiere...' : 'PDF Exportieren'}</span>
    </button>
  );
}
