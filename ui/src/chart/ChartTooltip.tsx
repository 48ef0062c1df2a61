import { useLayoutEffect, useRef } from 'react';
import type { GridRow } from '../rundata/gridRow';
import type { PlotArea } from './chartLayout';
import type { ChartSeries } from './chartSeries';
import { plainNumber } from './plainNumber';
import { tooltipLines } from './tooltipFormat';
import { tooltipPlacement } from './tooltipPlacement';

interface ChartTooltipProps {
  row: GridRow;
  series: ChartSeries[];
  /** The point it belongs to: the row's x and the pointer's (or the keyboard's) y. */
  x: number;
  y: number;
  plot: PlotArea;
  reducedMotion: boolean;
}

/** The selected row's values; placed once its size is known, gliding between places, jumping when it appears. */
export function ChartTooltip({ row, series, x, y, plot, reducedMotion }: ChartTooltipProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const placedBefore = useRef(false);
  useLayoutEffect(() => {
    const box = boxRef.current!;
    const { left, top } = tooltipPlacement(x, y, box.offsetWidth, box.offsetHeight, plot);
    box.style.transition = placedBefore.current && !reducedMotion ? '' : 'none';
    box.style.transform = `translate(${left}px, ${top}px)`;
    placedBefore.current = true;
  });
  return (
    <div ref={boxRef} className="chart-tooltip" data-testid="chart-tooltip" aria-hidden>
      <div className="chart-tooltip__rpm">{plainNumber(row.rpm)}</div>
      {tooltipLines(row, series).map((line, i) => (
        <div key={i} className="chart-tooltip__item">
          {line.text}
        </div>
      ))}
    </div>
  );
}
