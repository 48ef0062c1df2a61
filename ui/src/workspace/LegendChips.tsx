import { COLORS } from '../chart/chartStyle';
import type { TuningRun } from './workspaceTypes';

export interface LegendChipsProps {
  loadedTuningRuns: TuningRun[];
}

/** "Ori Leistung" always, then one chip per loaded tuning run, in list order. */
export function LegendChips({ loadedTuningRuns }: LegendChipsProps) {
  return (
    <div className="legend-chips" data-testid="legend-chips">
      <LegendChip color={COLORS.basePower} label="Ori Leistung" />
      {loadedTuningRuns.map((run) => (
        <LegendChip key={run.id} color={run.color} label={run.name} />
      ))}
    </div>
  );
}

function LegendChip({ color, label }: { color: string; label: string }) {
  return (
    <div className="legend-chip" data-testid="legend-chip">
      <span className="dot" style={{ backgroundColor: color }} />
      <span data-testid="legend-chip-label">{label}</span>
    </div>
  );
}
