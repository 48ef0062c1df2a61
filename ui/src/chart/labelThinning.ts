export interface TickLabel {
  /** Centre of the tick along its axis. */
  coord: number;
  /** Extent of the label along the axis (width across, height up). */
  size: number;
}

export interface ShownLabel {
  index: number;
  /** Where the label's centre is drawn; only the last label may stand off its tick. */
  labelCoord: number;
}

export const LABEL_GAP = 5;

/**
 * Which tick labels fit, walking from the last tick to the first.
 *
 * `start` and `end` are the bounds along the axis in the ticks' direction
 * (0 → W across; H → 0 upwards). The last label is pulled back until its far
 * end meets `end`; every other label must lie within the bounds and end at
 * least `gap` before the label kept just after it. Returned in tick order.
 */
export function thinLabels(ticks: readonly TickLabel[], start: number, end: number, gap = LABEL_GAP): ShownLabel[] {
  const sign = end >= start ? 1 : -1;
  let limit = end;
  const shown: ShownLabel[] = [];
  for (let i = ticks.length - 1; i >= 0; i--) {
    const { coord, size } = ticks[i];
    let labelCoord = coord;
    if (i === ticks.length - 1) {
      const overshoot = sign * (coord + (sign * size) / 2 - end);
      if (overshoot > 0) labelCoord = coord - sign * overshoot;
    }
    const near = labelCoord - (sign * size) / 2;
    const far = labelCoord + (sign * size) / 2;
    if (sign * (near - start) >= 0 && sign * (far - limit) <= 0) {
      shown.push({ index: i, labelCoord });
      limit = near - sign * gap;
    }
  }
  return shown.reverse();
}
