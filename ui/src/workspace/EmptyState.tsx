import { FileText } from 'lucide-react';

export function EmptyState() {
  return (
    <div className="empty-state" data-testid="empty-state">
      <FileText className="empty-state__glyph" size={64} strokeWidth={2} aria-hidden />
      <p className="empty-state__text">Lade eine CSV Datei in der Sidebar um zu starten.</p>
    </div>
  );
}
