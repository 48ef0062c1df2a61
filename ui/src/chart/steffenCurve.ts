export interface CurvePoint {
  x: number;
  /** null where the row holds no value: the curve breaks there. */
  y: number | null;
}

const sign = (v: number) => (v < 0 ? -1 : v > 0 ? 1 : 0);

/**
 * SVG path of a monotone cubic curve through the points, after Steffen (1990).
 *
 * Each run of points with values is a piece of its own. Interior tangents are
 * (sign s0 + sign s1) · min(|s0|, |s1|, |p|/2), so the curve never overshoots;
 * end tangents are one-sided, (3 · secant − neighbour's tangent) / 2; control
 * points lie a third of the way along the tangents. A two-point piece is a
 * straight line and a one-point piece a zero-length path that draws nothing.
 */
export function steffenPath(points: readonly CurvePoint[]): string {
  let d = '';
  let start = 0;
  while (start < points.length) {
    if (points[start].y === null) {
      start++;
      continue;
    }
    let end = start;
    while (end + 1 < points.length && points[end + 1].y !== null) end++;
    d += piece(points as readonly { x: number; y: number }[], start, end);
    start = end + 1;
  }
  return d;
}

function piece(pts: readonly { x: number; y: number }[], first: number, last: number): string {
  const n = last - first + 1;
  const p0 = pts[first];
  if (n === 1) return `M${p0.x},${p0.y}Z`;
  if (n === 2) return `M${p0.x},${p0.y}L${pts[last].x},${pts[last].y}`;
  const t = new Array<number>(n);
  for (let i = 1; i < n - 1; i++) {
    const a = pts[first + i - 1];
    const b = pts[first + i];
    const c = pts[first + i + 1];
    const h0 = b.x - a.x;
    const h1 = c.x - b.x;
    const s0 = (b.y - a.y) / h0;
    const s1 = (c.y - b.y) / h1;
    const p = (s0 * h1 + s1 * h0) / (h0 + h1);
    t[i] = (sign(s0) + sign(s1)) * Math.min(Math.abs(s0), Math.abs(s1), 0.5 * Math.abs(p)) || 0;
  }
  const secant = (i: number) => (pts[first + i + 1].y - pts[first + i].y) / (pts[first + i + 1].x - pts[first + i].x);
  t[0] = (3 * secant(0) - t[1]) / 2;
  t[n - 1] = (3 * secant(n - 2) - t[n - 2]) / 2;
  let d = `M${p0.x},${p0.y}`;
  for (let i = 0; i < n - 1; i++) {
    const a = pts[first + i];
    const b = pts[first + i + 1];
    const dx = (b.x - a.x) / 3;
    d += `C${a.x + dx},${a.y + dx * t[i]},${b.x - dx},${b.y - dx * t[i + 1]},${b.x},${b.y}`;
  }
  return d;
}
