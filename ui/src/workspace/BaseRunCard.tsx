import { CircleCheck } from 'lucide-react';
import type { RunPoint } from '../rundata/runPoint';
import { UploadZone } from './UploadZone';

export interface BaseRunCardProps {
  baseRun: RunPoint[];
  onLoad(file: File): void;
  onClear(): void;
}

export function BaseRunCard({ baseRun, onLoad, onClear }: BaseRunCardProps) {
  return (
    <section className="run-card" data-testid="base-run-card">
      <div className="run-card__title-row">
        <span className="dot dot--base" />
        <span className="run-card__title">Original Run (Basis)</span>
      </div>
      {baseRun.length === 0 ? (
        <UploadZone variant="base" testId="base-upload" onFile={onLoad} />
      ) : (
        <div className="count-row count-row--base" data-testid="base-count-row">
          <span className="count-row__count">
            <CircleCheck className="count-row__check" size={16} strokeWidth={2} aria-hidden />
            <span data-testid="base-count">{baseRun.length} Datenpunkte</span>
          </span>
          <button type="button" className="text-button text-button--hover" onClick={onClear}>
            Löschen
          </button>
        </div>
      )}
    </section>
  );
}
