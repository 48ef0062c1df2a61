import { memo } from 'react';
import type { Announce } from './announcement';
import type { TuningRun } from './workspaceTypes';
import { SWAP_FOCUS, useCardFeedback } from './useCardFeedback';
import { UploadZone } from './UploadZone';

export interface TuningRunCardProps {
  run: TuningRun;
  onRename(id: string, name: string): void;
  onLoad(id: string, file: File): void;
  onClear(id: string): void;
  announce: Announce;
}

/** Renders again only when its own record changes: a change to one run leaves the other cards alone. */
export const TuningRunCard = memo(function TuningRunCard({ run, onRename, onLoad, onClear, announce }: TuningRunCardProps) {
  const { id, name, color, rawData } = run;
  const count = rawData.length;
  const { cardRef, onFocus, onBlur } = useCardFeedback(
    count,
    `${name}: ${count} Datenpunkte geladen`,
    `${name} gelöscht`,
    announce,
  );
  // Every card has the same controls; the run's name, in their description, tells them apart.
  const nameId = `tuning-run-${id}-name`;
  return (
    <section
      ref={cardRef}
      className="run-card"
      data-testid="tuning-run-card"
      data-run-id={id}
      onFocus={onFocus}
      onBlur={onBlur}
    >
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
          autoComplete="off"
          spellCheck={false}
          aria-label="Name"
          aria-describedby={nameId}
          onChange={(event) => onRename(id, event.currentTarget.value)}
        />
      </div>
      {count === 0 ? (
        <UploadZone
          variant="tuning"
          testId="tuning-upload"
          describedBy={nameId}
          onFile={(file) => onLoad(id, file)}
        />
      ) : (
        <div className="count-row count-row--tuning" data-testid="tuning-count-row">
          <span className="count-row__count" data-testid="tuning-count">
            {count} Pts
          </span>
          <button
            type="button"
            className="text-button"
            lang="en"
            aria-describedby={nameId}
            onClick={() => onClear(id)}
            {...SWAP_FOCUS}
          >
            Clear
          </button>
        </div>
      )}
      <span id={nameId} hidden>
        {name}
      </span>
    </section>
  );
});
