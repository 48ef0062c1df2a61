import { useLayoutEffect, useMemo, useState, type RefObject } from 'react';
import { valueToY, type PlotArea } from './chartGeometry';
import { X_LABEL_SIZE, Y_LABEL_SIZE } from './chartStyle';
import { thinLabels, type ShownLabel } from './labelThinning';
import { plainNumber } from './plainNumber';
import { TextMeasure } from './textMeasure';

export interface AxisLabels {
  /** Tick values whose labels are shown; only they get tick marks. */
  values: number[];
  /** Label centre along the axis, by tick value. */
  coordOf: Map<number, number>;
}

function axisLabels(values: readonly number[], shown: readonly ShownLabel[]): AxisLabels {
  const coordOf = new Map<number, number>();
  for (const s of shown) coordOf.set(values[s.index], s.labelCoord);
  return { values: shown.map((s) => values[s.index]), coordOf };
}

export interface AxisLabelsInput {
  /** The engine speed of every row. */
  rpms: number[];
  positions: number[];
  plot: PlotArea;
  width: number;
  height: number;
  powerTicks: number[];
  torqueTicks: number[];
}

/**
 * The labels each axis has room for, measured in the font the chart renders
 * them in (read from the chart's root once it is in the page).
 */
export function useAxisLabels(rootRef: RefObject<HTMLElement | null>, input: AxisLabelsInput) {
  const { rpms, positions, plot, width, height, powerTicks, torqueTicks } = input;
  const [fontFamily, setFontFamily] = useState<string | null>(null);
  useLayoutEffect(() => {
    if (rootRef.current) setFontFamily(getComputedStyle(rootRef.current).fontFamily);
  }, [rootRef]);
  const measure = useMemo(() => (fontFamily === null ? null : new TextMeasure(fontFamily)), [fontFamily]);

  const xLabels = useMemo(() => {
    if (!measure) return axisLabels(rpms, []);
    const ticks = rpms.map((rpm, k) => ({ coord: positions[k], size: measure.width(`${plainNumber(rpm)} RPM`, X_LABEL_SIZE) }));
    return axisLabels(rpms, thinLabels(ticks, 0, width));
  }, [rpms, positions, measure, width]);

  const powerLabels = useMemo(
    () => yLabels(measure, powerTicks, plot, height),
    [measure, powerTicks, plot, height],
  );
  const torqueLabels = useMemo(
    () => yLabels(measure, torqueTicks, plot, height),
    [measure, torqueTicks, plot, height],
  );
  return { xLabels, powerLabels, torqueLabels };
}

function yLabels(measure: TextMeasure | null, ticks: number[], plot: PlotArea, height: number): AxisLabels {
  if (!measure) return axisLabels(ticks, []);
  const labelHeight = measure.lineHeight(Y_LABEL_SIZE);
  const coords = ticks.map((t) => ({ coord: valueToY(t, ticks, plot), size: labelHeight }));
  return axisLabels(ticks, thinLabels(coords, height, 0));
}
