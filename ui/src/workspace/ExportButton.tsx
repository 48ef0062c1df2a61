import { Download } from 'lucide-react';

export interface ExportButtonProps {
  allowed: boolean;
  running: boolean;
  onExport(): void;
}

export function ExportButton({ allowed, running, onExport }: ExportButtonProps) {
  return (
    <button
      type="button"
      className="export-button"
      data-testid="export-button"
      disabled={!allowed}
      onClick={onExport}
    >
      <Download size={16} strokeWidth={2} aria-hidden />
      <span>{running ? 'Generiere...' : 'PDF Exportieren'}</span>
    </button>
  );
}
