import { Y_AXIS_WIDTH, type ChartLayout, type PlotArea } from './chartLayout';
import { AXIS_TITLE_INSET, AXIS_TITLE_SIZE, COLORS, HOVER_DOT } from './chartStyle';

interface ChartOverlayProps {
  layout: ChartLayout;
  /** The selected row, while one is shown. */
  hoverIndex: number | null;
}

/** What lies over the curves and axes: the hover line and dots, and the axis titles. */
export function ChartOverlay({ layout, hoverIndex }: ChartOverlayProps) {
  const { width, height, plot } = layout;
  const x = hoverIndex === null ? 0 : layout.xs[hoverIndex];
  return (
    <svg className="chart-overlay" width={width} height={height} aria-hidden>
      {hoverIndex !== null && (
        <g className="chart-hover">
          <line
            className="chart-hover__line"
            x1={x}
            x2={x}
            y1={plot.y0}
            y2={plot.y1}
            stroke={COLORS.hoverLine}
            strokeWidth={1}
          />
          {layout.curves.map(({ series, points }) => {
            const y = points[hoverIndex].y;
            if (y === null) return null;
            return (
              <circle
                key={series.key}
                className="chart-hover__dot"
                data-key={series.key}
                cx={x}
                cy={y}
                r={HOVER_DOT.radius}
                fill={series.color}
                stroke={COLORS.hoverDotOutline}
                strokeWidth={HOVER_DOT.outline}
              />
            );
          })}
        </g>
      )}
      <AxisTitles plot={plot} />
    </svg>
  );
}

function AxisTitles({ plot }: { plot: PlotArea }) {
  const middle = plot.y0 + (plot.y1 - plot.y0) / 2;
  const leftLine = plot.x0 - Y_AXIS_WIDTH + AXIS_TITLE_INSET;
  const rightLine = plot.x1 + Y_AXIS_WIDTH - AXIS_TITLE_INSET;
  return (
    <g className="chart-axis-titles" fill={COLORS.axisTitle} fontSize={AXIS_TITLE_SIZE}>
      <text
        className="chart-axis-title chart-axis-title--power"
        transform={`translate(${leftLine} ${middle}) rotate(-90)`}
        textAnchor="start"
        dominantBaseline="central"
      >
        PS
      </text>
      <text
        className="chart-axis-title chart-axis-title--torque"
        transform={`translate(${rightLine} ${middle}) rotate(90)`}
        textAnchor="end"
        dominantBaseline="central"
      >
        Nm
      </text>
    </g>
  );
}
