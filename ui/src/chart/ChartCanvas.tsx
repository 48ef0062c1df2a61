import { memo } from 'react';
import { rpmLabel, type AxisLabel, type ChartLayout, type PlotArea } from './chartLayout';
import { ANIMATION_MS, COLORS, GRID_DASH, TICK_LENGTH, X_LABEL_DROP, X_LABEL_SIZE, Y_LABEL_GAP, Y_LABEL_SIZE } from './chartStyle';
import { plainNumber } from './plainNumber';
import { SeriesLines } from './SeriesLines';

interface ChartCanvasProps {
  layout: ChartLayout;
  animate: boolean;
}

/**
 * The drawn chart, every element at the layout's coordinates: grid, curves,
 * axes and tick labels. It re-renders only when the layout or the animation
 * setting change, never on hover. The grid and axes keep the class names
 * they had when Recharts drew them, which the end-to-end checks read.
 */
export const ChartCanvas = memo(function ChartCanvas({ layout, animate }: ChartCanvasProps) {
  const { width, height, plot } = layout;
  return (
    <div className="chart-canvas" style={{ width, height }}>
      <svg width={width} height={height}>
        <g className="recharts-cartesian-grid recharts-cartesian-grid-horizontal">
          {[plot.y0, plot.y1].map((y, i) => (
            <line key={i} x1={plot.x0} y1={y} x2={plot.x1} y2={y} stroke={COLORS.grid} strokeDasharray={GRID_DASH} fill="none" />
          ))}
        </g>
        <g className="chart-series-lines">
          <SeriesLines targets={layout.curves} animate={animate} durationMs={ANIMATION_MS} />
        </g>
        <AxisMarks className="recharts-xAxis" plot={plot} side="bottom" labels={layout.rpmLabels} />
        <AxisMarks className="recharts-yAxis" plot={plot} side="left" labels={layout.power.labels} />
        <AxisMarks className="recharts-yAxis" plot={plot} side="right" labels={layout.torque.labels} />
        <g className="chart-tick-labels" fill={COLORS.label}>
          {layout.rpmLabels.map(({ value, labelAt }) => (
            <text
              key={value}
              className="chart-x-label"
              x={labelAt}
              y={plot.y1 + X_LABEL_DROP}
              textAnchor="middle"
              dominantBaseline="text-before-edge"
              fontSize={X_LABEL_SIZE}
            >
              {rpmLabel(value)}
            </text>
          ))}
          <ValueLabels side="left" plot={plot} labels={layout.power.labels} />
          <ValueLabels side="right" plot={plot} labels={layout.torque.labels} />
        </g>
      </svg>
    </div>
  );
});

type Side = 'bottom' | 'left' | 'right';

/** An axis line along the plot's edge, and a tick mark pointing outwards at every label that is shown. */
function AxisMarks({ className, plot, side, labels }: { className: string; plot: PlotArea; side: Side; labels: AxisLabel[] }) {
  const edge = side === 'bottom' ? plot.y1 : side === 'left' ? plot.x0 : plot.x1;
  const outer = side === 'left' ? edge - TICK_LENGTH : edge + TICK_LENGTH;
  const axisLine =
    side === 'bottom' ? { x1: plot.x0, y1: edge, x2: plot.x1, y2: edge } : { x1: edge, y1: plot.y0, x2: edge, y2: plot.y1 };
  const tickLine = (at: number) =>
    side === 'bottom' ? { x1: at, y1: outer, x2: at, y2: edge } : { x1: outer, y1: at, x2: edge, y2: at };
  return (
    <g className={`recharts-cartesian-axis ${className}`}>
      <line className="recharts-cartesian-axis-line" stroke={COLORS.axis} fill="none" {...axisLine} />
      {labels.map(({ value, at }) => (
        <line key={value} className="recharts-cartesian-axis-tick-line" stroke={COLORS.axis} fill="none" {...tickLine(at)} />
      ))}
    </g>
  );
}

function ValueLabels({ side, plot, labels }: { side: 'left' | 'right'; plot: PlotArea; labels: AxisLabel[] }) {
  const offset = TICK_LENGTH + Y_LABEL_GAP;
  return labels.map(({ value, labelAt }) => (
    <text
      key={value}
      className={`chart-y-label chart-y-label--${side}`}
      x={side === 'left' ? plot.x0 - offset : plot.x1 + offset}
      y={labelAt}
      textAnchor={side === 'left' ? 'end' : 'start'}
      dominantBaseline="central"
      fontSize={Y_LABEL_SIZE}
    >
      {plainNumber(value)}
    </text>
  ));
}
