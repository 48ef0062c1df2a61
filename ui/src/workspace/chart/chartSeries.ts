import type { GridRow } from '../../rundata/gridRow';
import type { TuningRun } from '../workspaceTypes';

export type SeriesAxis = 'power' | 'torque';

export interface ChartSeries {
  key: keyof GridRow & string;
  axis: SeriesAxis;
  color: string;
  strokeWidth: number;
  dash?: string;
  opacity: number;
  name: string;
}

const TORQUE_DASH = '5 5';

/** The chart's series in drawing order: base power and torque, then both of every tuning run. */
export function chartSeries(tuningRuns: readonly TuningRun[]): ChartSeries[] {
  const series: ChartSeries[] = [
    { key: 'oriPower', axis: 'power', color: '#9CA3AF', strokeWidth: 3, opacity: 1, name: 'Ori PS' },
    { key: 'oriTorque', axis: 'torque', color: '#6B7280', strokeWidth: 2, dash: TORQUE_DASH, opacity: 1, name: 'Ori Nm' },
  ];
  tuningRuns.forEach((run, i) => {
    series.push(
      { key: `tunedPower_${i}`, axis: 'power', color: run.color, strokeWidth: 3, opacity: 1, name: `${run.name} PS` },
      {
        key: `tunedTorque_${i}`,
        axis: 'torque',
        color: run.color,
        strokeWidth: 2,
        dash: TORQUE_DASH,
        opacity: 0.7,
        name: `${run.name} Nm`,
      },
    );
  });
  return series;
}

/** The value a row holds for a series, or undefined where it holds none. */
export function seriesValue(row: GridRow, series: ChartSeries): number | undefined {
  const value = row[series.key];
  return typeof value === 'number' ? value : undefined;
}
