import { describe, expect, it } from 'vitest';
import type { GridRow } from '../rundata/gridRow';
import { chartName, chartTable, readoutText } from './chartText';
import { chartSeries } from './chartSeries';

const runs = [
  { name: 'Tuning Run 1', color: '#00E5FF' },
  { name: 'leer', color: '#FF3366' },
  { name: 'Stage 2', color: '#FFD700' },
];
const series = chartSeries(runs);
// Run 1 ("leer") has no values anywhere; run 2 only from 1100 rpm on, the base run stops there.
const rows: GridRow[] = [
  { rpm: 1000, oriPower: 80, oriTorque: 200.5, tunedPower_0: 90, tunedTorque_0: 220 },
  { rpm: 1100, tunedPower_0: 95.25, tunedTorque_0: 230, tunedPower_2: 101, tunedTorque_2: 240 },
  { rpm: 1500, oriPower: 99, oriTorque: 210, tunedPower_0: 120, tunedTorque_0: 250, tunedPower_2: 130, tunedTorque_2: 0 },
];

describe('the chart as text', () => {
  it.each<[string, GridRow[], string]>([
    [
      'names units, axes, the rpm range and the runs with values',
      rows,
      'Leistung in PS (linke Achse) und Drehmoment in Nm (rechte Achse) über der Drehzahl von 1000 bis 1500 RPM. ' +
        'Läufe: Ori, Tuning Run 1, Stage 2',
    ],
    [
      'a single row names its rpm, and a run without values is left out',
      [{ rpm: 3000, tunedPower_2: 1, tunedTorque_2: 2 }],
      'Leistung in PS (linke Achse) und Drehmoment in Nm (rechte Achse) über der Drehzahl bei 3000 RPM. Läufe: Stage 2',
    ],
  ])('%s', (_name, grid, expected) => {
    expect(chartName(grid, series)).toBe(expected);
  });

  it('reads a row as the tooltip shows it: the rpm, then the lines sorted by name', () => {
    expect(readoutText(rows[1], series)).toBe(
      '1100 RPM, Stage 2 Nm 240, Stage 2 PS 101, Tuning Run 1 Nm 230, Tuning Run 1 PS 95.25',
    );
  });

  it('tables every row with one column per shown series, empty where a row has no value', () => {
    expect(chartTable(rows, series)).toEqual({
      columns: ['Ori PS', 'Ori Nm', 'Tuning Run 1 PS', 'Tuning Run 1 Nm', 'Stage 2 PS', 'Stage 2 Nm'],
      rows: [
        { rpm: '1000', cells: ['80', '200.5', '90', '220', '', ''] },
        { rpm: '1100', cells: ['', '', '95.25', '230', '101', '240'] },
        { rpm: '1500', cells: ['99', '210', '120', '250', '130', '0'] },
      ],
    });
  });
});
