import { describe, expect, it } from 'vitest';
import type { GridRow } from '../rundata/gridRow';
import { chartLayout, type LabelMeasure } from './chartLayout';
import { chartSeries } from './chartSeries';

const SIZE = { width: 640, height: 400 }; // plot: x 80..550, y 20..350
const series = chartSeries([{ name: 'Stage 1', color: '#00E5FF' }]);
/** Every character 6 px wide, every line 18 px high. */
const measure: LabelMeasure = { width: (text) => text.length * 6, lineHeight: () => 18 };

const curve = (rows: GridRow[], key: string) =>
  chartLayout(rows, series, SIZE, measure).curves.find((c) => c.series.key === key)!.points;

describe('chartLayout', () => {
  it('spreads the rows evenly over the plot whatever their rpm, one row in the middle', () => {
    const layout = chartLayout([{ rpm: 1000 }, { rpm: 1100 }, { rpm: 1500 }], series, SIZE, measure);
    expect(layout.plot).toEqual({ x0: 80, x1: 550, y0: 20, y1: 350 });
    expect(layout.xs).toEqual([80, 315, 550]);
    expect(chartLayout([{ rpm: 3000 }], series, SIZE, measure).xs).toEqual([315]);
  });

  it('places each value on its own axis, lowest tick at the bottom, highest at the top', () => {
    const rows: GridRow[] = [
      { rpm: 1000, oriPower: 0, oriTorque: 256 },
      { rpm: 1100, oriPower: 287.3, tunedTorque_0: 512 },
    ];
    const layout = chartLayout(rows, series, SIZE, measure);
    expect(layout.power.ticks).toEqual([0, 75, 150, 225, 300]);
    expect(layout.torque.ticks).toEqual([0, 150, 300, 450, 600]);
    expect(curve(rows, 'oriPower')).toEqual([
      { x: 80, y: 350 },
      { x: 550, y: 350 - (287.3 / 300) * 330 },
    ]);
    expect(curve(rows, 'oriTorque').map((p) => p.y)).toEqual([350 - (256 / 600) * 330, null]);
    expect(curve(rows, 'tunedTorque_0').map((p) => p.y)).toEqual([null, 350 - (512 / 600) * 330]);
  });

  it('breaks the curves at missing and infinite values, which the axes leave out', () => {
    const rows: GridRow[] = [
      { rpm: 1000, oriPower: 100 },
      { rpm: 1100, oriPower: Infinity },
      { rpm: 1200 },
      { rpm: 1300, oriPower: -Infinity },
      { rpm: 1400, oriPower: 200 },
    ];
    expect(curve(rows, 'oriPower').map((p) => p.y === null)).toEqual([false, true, true, true, false]);
    expect(chartLayout(rows, series, SIZE, measure).power.ticks).toEqual([0, 50, 100, 150, 200]);
  });

  it('shows the labels that fit, keeping the right-most, with tick marks only there', () => {
    const rows = Array.from({ length: 31 }, (_, k) => ({ rpm: 1000 + 100 * k }));
    const layout = chartLayout(rows, series, SIZE, measure);
    // "1000 RPM" is 48 px wide and rows stand 15.67 px apart: every fourth label fits.
    expect(layout.rpmLabels.map((l) => l.value)).toEqual([1200, 1600, 2000, 2400, 2800, 3200, 3600, 4000]);
    const last = layout.rpmLabels.at(-1)!;
    expect([last.at, last.labelAt]).toEqual([550, 550]);
    expect(layout.power.labels.map((l) => [l.value, l.at])).toEqual([
      [0, 350],
      [1, 267.5],
      [2, 185],
      [3, 102.5],
      [4, 20],
    ]);
  });

  it('shows no labels until the text can be measured', () => {
    const layout = chartLayout([{ rpm: 1000, oriPower: 5 }], series, SIZE, null);
    expect([layout.rpmLabels, layout.power.labels, layout.torque.labels]).toEqual([[], [], []]);
    expect(layout.power.ticks).toHaveLength(5);
  });
});
