import type { GridRow } from '../../rundata/gridRow';
import { Y_AXIS_WIDTH, valueToY, type PlotArea } from './chartGeometry';
import { seriesValue, type ChartSeries } from './chartSeries';
import { AXIS_TITLE_INSET, AXIS_TITLE_SIZE, COLORS, HOVER_DOT } from './chartStyle';

export interface HoverMark {
  row: GridRow;
  x: number;
}

interface ChartOverlayProps {
  width: number;
  height: number;
  plot: PlotArea;
  series: ChartSeries[];
  powerTicks: number[];
  torqueTicks: number[];
  /** The selected row and its position, while one is shown. */
  hover: HoverMark | null;
}

/** What lies over the curves and axes: the hover line and dots, and the axis titles. */
export function ChartOverlay({ width, height, plot, series, powerTicks, torqueTicks, hover }: ChartOverlayProps) {
  return (
    <svg className="chart-overlay" width={width} height={height} aria-hidden>
      {hover && (
        <g className="chart-hover">
          <line
            className="chart-hover__line"
            x1={hover.x}
            x2={hover.x}
            y1={plot.y0}
            y2={plot.y1}
            stroke={COLORS.hoverLine}
            strokeWidth={1}
          />
          {series.map((s) => {
            const value = seriesValue(hover.row, s);
            if (value === undefined || !Number.isFinite(value)) return null;
            const y = valueToY(value, s.axis === 'power' ? powerTicks : torqueTicks, plot);
            return (
              <circle
                key={s.key}
                className="chart-hover__dot"
                data-key={s.key}
                cx={hover.x}
                cy={y}
                r={HOVER_DOT.radius}
                fill={s.color}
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
