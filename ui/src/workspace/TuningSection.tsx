import { useEffect, useRef } from 'react';
import { Play } from 'lucide-react';
import type { Announce } from './announcement';
import type { TuningRun } from './workspaceTypes';
import { TuningRunCard } from './TuningRunCard';

export interface TuningSectionProps {
  tuningRuns: TuningRun[];
  onAdd(): void;
  onRename(id: string, name: string): void;
  onLoad(id: string, file: File): void;
  onClear(id: string): void;
  announce: Announce;
}

export function TuningSection({ tuningRuns, onAdd, onRename, onLoad, onClear, announce }: TuningSectionProps) {
  // The new card is not scrolled to and focus stays on the add button: say that it is there.
  const shownRuns = useRef(tuningRuns.length);
  useEffect(() => {
    if (tuningRuns.length > shownRuns.current) announce(`${tuningRuns.at(-1)!.name} hinzugefügt`);
    shownRuns.current = tuningRuns.length;
  }, [tuningRuns, announce]);

  return (
    <section className="tuning-section" data-testid="tuning-section">
      <div className="tuning-section__header">
        <h2 className="section-title" lang="en">
          Tuning Runs
        </h2>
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
        <TuningRunCard
          key={run.id}
          run={run}
          onRename={onRename}
          onLoad={onLoad}
          onClear={onClear}
          announce={announce}
        />
      ))}
    </section>
  );
}
