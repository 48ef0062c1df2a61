/**
 * The chart's look in one place: colours, strokes, type sizes, offsets and
 * motion. The tooltip box's look is in chart.css, on the theme's tokens.
 */

export const COLORS = {
  /** The base run: power, torque, and its legend chip. */
  basePower: '#9CA3AF',
  baseTorque: '#6B7280',
  axis: '#555555',
  label: '#888888',
  grid: '#222222',
  axisTitle: '#666666',
  hoverLine: '#CCCCCC',
  hoverDotOutline: '#FFFFFF',
} as const;

export const POWER_STROKE = { width: 3 } as const;
export const TORQUE_STROKE = { width: 2, dash: '5 5', tunedOpacity: 0.7 } as const;
export const GRID_DASH = '3 3';

export const TICK_LENGTH = 6;
export const X_LABEL_SIZE = 12;
export const Y_LABEL_SIZE = 16;
export const AXIS_TITLE_SIZE = 16;
/** The x labels' top edge below the axis line. */
export const X_LABEL_DROP = 16;
/** Space between a tick mark's outer end and its y label. */
export const Y_LABEL_GAP = 2;
/** The axis titles' centre line, inside the outer edge of their axis strip. */
export const AXIS_TITLE_INSET = 5;

export const HOVER_DOT = { radius: 4, outline: 2 } as const;

export const ANIMATION_MS = 1500;
/** After this long past a change the curves count as settled, and a resize redraws them at once. */
export const ANIMATION_SETTLED_MS = ANIMATION_MS + 100;
