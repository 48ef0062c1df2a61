import { Play } from 'lucide-react';
import type { TuningRun } from './workspaceTypes';
import { TuningRunCard } from './TuningRunCard';

export interface TuningSectionProps {
  tuningRuns: TuningRun[];
  onAdd(): void;
  onRename(id: string, name: string): void;
  onLoad(id: string, file: File): void;
  onClear(id: string): void;
}

export function TuningSection({ tuningRuns, onAdd, onRename, onLoad, onClear }: TuningSectionProps) {
  return (
    <section className="tuning-section" data-testid="tuning-section">
      <div className="tuning-section__header">
        <span className="section-title">Tuning Runs</span>
        {/* Deliberately icon-only and without a tooltip; the label is for assistive technology. */}
        <button
          type="button"
          className="small-button"
          data-testid="add-tuning-run"
          aria-label="Tuning Run hinzufügen"
          onClick={onAdd}
        >
          <Play size={12} strokeWidth={2} aria-hidden />
        </button>
      </div>
      {tuningRuns.map((run) => (
        <TuningRunCard key={run.id} run={run} onRename={onRename} onLoad={onLoad} onClear={onClear} />
      ))}
    </section>
  );
}
