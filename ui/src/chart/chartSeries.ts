import type { GridRow } from '../rundata/gridRow';
import { COLORS, POWER_STROKE, TORQUE_STROKE } from './chartStyle';

export type SeriesAxis = 'power' | 'torque';

export interface ChartSeries {
  key: keyof GridRow & string;
  axis: SeriesAxis;
  color: string;
  strokeWidth: number;
  dash?: string;
  opacity: number;
  name: string;
  /** The run it belongs to: "Ori" for the base run, else the tuning run's name. */
  run: string;
}

function power(key: ChartSeries['key'], color: string, name: string): ChartSeries {
  return { key, axis: 'power', color, strokeWidth: POWER_STROKE.width, opacity: 1, name: `${name} PS`, run: name };
}

function torque(key: ChartSeries['key'], color: string, name: string, opacity: number): ChartSeries {
  return {
    key,
    axis: 'torque',
    color,
    strokeWidth: TORQUE_STROKE.width,
    dash: TORQUE_STROKE.dash,
    opacity,
    name: `${name} Nm`,
    run: name,
  };
}

/** What the chart shows of a tuning run: its name and colour. */
export interface SeriesRun {
  name: string;
  color: string;
}

/**
 * The chart's series in drawing order: base power and torque, then both of every
 * tuning run, run i under the keys ending in i.
 */
export function chartSeries(tuningRuns: readonly SeriesRun[]): ChartSeries[] {
  const series = [power('oriPower', COLORS.basePower, 'Ori'), torque('oriTorque', COLORS.baseTorque, 'Ori', 1)];
  tuningRuns.forEach((run, i) => {
    series.push(
      power(`tunedPower_${i}`, run.color, run.name),
      torque(`tunedTorque_${i}`, run.color, run.name, TORQUE_STROKE.tunedOpacity),
    );
  });
  return series;
}

/** The value a row holds for a series, or undefined where it holds none. */
export function seriesValue(row: GridRow, series: ChartSeries): number | undefined {
  const value = row[series.key];
  return typeof value === 'number' ? value : undefined;
}
