import { CircleCheck } from 'lucide-react';
import type { RunPoint } from '../rundata/runPoint';
import type { Announce } from './announcement';
import { SWAP_FOCUS, useCardFeedback } from './useCardFeedback';
import { UploadZone } from './UploadZone';

export interface BaseRunCardProps {
  baseRun: RunPoint[];
  onLoad(file: File): void;
  onClear(): void;
  announce: Announce;
}

const TITLE = 'Original Run (Basis)';

export function BaseRunCard({ baseRun, onLoad, onClear, announce }: BaseRunCardProps) {
  const count = baseRun.length;
  const { cardRef, onFocus, onBlur } = useCardFeedback(count, `${count} Datenpunkte geladen`, `${TITLE} gelöscht`, announce);
  return (
    <section ref={cardRef} className="run-card" data-testid="base-run-card" onFocus={onFocus} onBlur={onBlur}>
      <div className="run-card__title-row">
        <span className="dot dot--base" />
        <h2 className="run-card__title">{TITLE}</h2>
      </div>
      {count === 0 ? (
        <UploadZone variant="base" testId="base-upload" onFile={onLoad} />
      ) : (
        <div className="count-row count-row--base" data-testid="base-count-row">
          <span className="count-row__count">
            <CircleCheck className="count-row__check" size={16} strokeWidth={2} aria-hidden />
            <span data-testid="base-count">{count} Datenpunkte</span>
          </span>
          <button type="button" className="text-button text-button--hover" onClick={onClear} {...SWAP_FOCUS}>
            Löschen
          </button>
        </div>
      )}
    </section>
  );
}
