import type { TuningRun } from './workspaceTypes';
import { UploadZone } from './UploadZone';

export interface TuningRunCardProps {
  run: TuningRun;
  onRename(id: string, name: string): void;
  onLoad(id: string, file: File): void;
  onClear(id: string): void;
}

export function TuningRunCard({ run, onRename, onLoad, onClear }: TuningRunCardProps) {
  const { id, name, color, rawData } = run;
  return (
    <section className="run-card" data-testid="tuning-run-card" data-run-id={id}>
      <div className="run-card__title-row">
        <span
          className="dot"
          data-testid="tuning-dot"
          style={{ backgroundColor: color, boxShadow: `0 0 8px ${color}` }}
        />
        <input
          className="name-field"
          data-testid="tuning-name"
          type="text"
          value={name}
          spellCheck={false}
          aria-label="Name"
          onChange={(event) => onRename(id, event.currentTarget.value)}
        />
      </div>
      {rawData.length === 0 ? (
        <UploadZone variant="tuning" testId="tuning-upload" onFile={(file) => onLoad(id, file)} />
      ) : (
        <div className="count-row count-row--tuning" data-testid="tuning-count-row">
          <span className="count-row__count" data-testid="tuning-count">
            {rawData.length} Pts
          </span>
          <button type="button" className="text-button" onClick={() => onClear(id)}>
            Clear
          </button>
        </div>
      )}
    </section>
  );
}
