import { Download } from 'lucide-react';

export interface ExportButtonProps {
  allowed: boolean;
  running: boolean;
  /** A press, with the time it was made (a press can be dispatched late). */
  onExport(pressedAt: number): void;
}

export function ExportButton({ allowed, running, onExport }: ExportButtonProps) {
  return (
    <button
      type="button"
      className="export-button"
      data-testid="export-button"
      disabled={!allowed}
      onClick={(event) => onExport(event.timeStamp)}
    >
      <Download size={16} strokeWidth={2} aria-hidden />
      <span>{running ? 'Generiere...' : 'PDF Exportieren'}</span>
    </button>
  );
}
