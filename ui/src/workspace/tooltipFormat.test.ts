import { describe, expect, it } from 'vitest';
import type { TuningRun } from './workspaceTypes';
import { chartSeries } from '../chart/chartSeries';
import { plainNumber } from '../chart/plainNumber';
import { tooltipLines } from '../chart/tooltipFormat';

const run = (name: string, color = '#00E5FF'): TuningRun => ({ id: name, name, file: null, rawData: [], color });

describe('plainNumber', () => {
  it.each([
    [287.3, '287.3'],
    [0.1 + 0.2, '0.30000000000000004'],
    [512, '512'],
    [-20, '-20'],
    [-0, '0'],
    [1e21, '1000000000000000000000'],
    [1.5e-7, '0.00000015'],
    [123456789.125, '123456789.125'],
    [Infinity, '∞'],
    [-Infinity, '-∞'],
  ])('%s reads %s', (n, text) => {
    expect(plainNumber(n)).toBe(text);
    if (Number.isFinite(n)) expect(Number(text)).toBe(n === 0 ? 0 : n);
  });
});

describe('tooltipLines', () => {
  it('sorts by name and leaves out series without a value', () => {
    const series = chartSeries([run('Tuning Run 1'), run('Tuning Run 2')]);
    const row = {
      rpm: 3000,
      oriTorque: 150.5,
      oriPower: 80,
      tunedTorque_0: 170,
      tunedPower_0: 95.25,
      tunedTorque_1: 180,
      tunedPower_1: 100,
    };
    expect(tooltipLines(row, series).map((l) => l.text)).toEqual([
      'Ori Nm : 150.5',
      'Ori PS : 80',
      'Tuning Run 1 Nm : 170',
      'Tuning Run 1 PS : 95.25',
      'Tuning Run 2 Nm : 180',
      'Tuning Run 2 PS : 100',
    ]);
    expect(tooltipLines({ rpm: 3000, tunedTorque_1: 1, tunedPower_1: 2 }, series).map((l) => l.name)).toEqual([
      'Tuning Run 2 Nm',
      'Tuning Run 2 PS',
    ]);
  });

  it('orders by character codes and keeps series order for equal names', () => {
    const series = chartSeries([run('b'), run('Run 10'), run('Run 2'), run('Same', '#FF3366'), run('Same', '#FFD700')]);
    const row: Record<string, number> = { rpm: 1000 };
    for (let i = 0; i < 5; i++) {
      row[`tunedTorque_${i}`] = i;
      row[`tunedPower_${i}`] = 10 + i;
    }
    expect(tooltipLines(row as never, series).map((l) => l.text)).toEqual([
      'Run 10 Nm : 1',
      'Run 10 PS : 11',
      'Run 2 Nm : 2',
      'Run 2 PS : 12',
      'Same Nm : 3',
      'Same Nm : 4',
      'Same PS : 13',
      'Same PS : 14',
      'b Nm : 0',
      'b PS : 10',
    ]);
  });

  it('shows infinite values and zero', () => {
    const series = chartSeries([]);
    expect(tooltipLines({ rpm: 0, oriTorque: 0, oriPower: -Infinity }, series).map((l) => l.text)).toEqual([
      'Ori Nm : 0',
      'Ori PS : -∞',
    ]);
  });
});
