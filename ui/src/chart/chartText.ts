import type { GridRow } from '../rundata/gridRow';
import { seriesValue, type ChartSeries } from './chartSeries';
import { plainNumber } from './plainNumber';
import { tooltipLines } from './tooltipFormat';

// The chart as text, for screen readers: its name, the keys it takes, the
// readout of one row and its values as a table. The drawing itself is a
// picture to them.

/** The series that hold at least one value: the runs the chart shows, two series each. */
export function shownSeries(rows: readonly GridRow[], series: readonly ChartSeries[]): ChartSeries[] {
  return series.filter((s) => rows.some((row) => seriesValue(row, s) !== undefined));
}

/** What the chart shows: both quantities with their units and axes, the rpm range and the runs. */
export function chartName(rows: readonly GridRow[], series: readonly ChartSeries[]): string {
  const first = rows[0]?.rpm;
  const last = rows.at(-1)?.rpm;
  const range =
    first === undefined || last === undefined
      ? ''
      : first === last
        ? `bei ${plainNumber(first)} RPM`
        : `von ${plainNumber(first)} bis ${plainNumber(last)} RPM`;
  const runs = [...new Set(shownSeries(rows, series).map((s) => s.run))];
  return (
    `Leistung in PS (linke Achse) und Drehmoment in Nm (rechte Achse) über der Drehzahl ${range}. ` +
    `Läufe: ${runs.join(', ')}`
  );
}

export const CHART_KEYS_HELP =
  'Pfeil rechts und links: nächste Drehzahl. Pos1 und Ende: erste und letzte Drehzahl. ' +
  'Bild ab und Bild auf: ein Zehntel der Drehzahlen weiter. Eingabe zeigt oder verbirgt die Werte, ' +
  'Escape verbirgt sie. Alle Werte stehen in der Tabelle „Messwerte“ nach dem Diagramm.';

/** One row's readout as it is spoken: the rpm, then the tooltip's lines in its order. */
export function readoutText(row: GridRow, series: readonly ChartSeries[]): string {
  const lines = tooltipLines(row, series).map((line) => line.text.replace(' : ', ' '));
  return [`${plainNumber(row.rpm)} RPM`, ...lines].join(', ');
}

export interface ChartTable {
  /** Column heads after the rpm column: one per shown series, two per run, in drawing order. */
  columns: string[];
  /** Per grid row: the rpm, then one cell per column ("" where the row holds no value). */
  rows: { rpm: string; cells: string[] }[];
}

/** The grid rows as a table, one column per shown series. */
export function chartTable(rows: readonly GridRow[], series: readonly ChartSeries[]): ChartTable {
  const columns = shownSeries(rows, series);
  return {
    columns: columns.map((s) => s.name),
    rows: rows.map((row) => ({
      rpm: plainNumber(row.rpm),
      cells: columns.map((s) => {
        const value = seriesValue(row, s);
        return value === undefined ? '' : plainNumber(value);
      }),
    })),
  };
}
