import { renderToStaticMarkup } from 'react-dom/server';
import { Curve } from 'recharts';
import { describe, expect, it } from 'vitest';
import { revealDash } from './SeriesLines';
import { steffenPath as chartPath } from './steffenCurve';

type Point = { x: number; y: number | null };

/**
 * Monotone cubic curve after Steffen (1990), written from the rule: interior
 * tangents (sign s0 + sign s1) · min(|s0|, |s1|, |p|/2), one-sided end tangents
 * (3·secant − neighbour tangent)/2, Bézier control points at thirds, two-point
 * pieces straight, one-point pieces drawing nothing, breaks at missing values.
 */
function steffenPath(points: Point[]): string {
  const pieces: { x: number; y: number }[][] = [];
  let piece: { x: number; y: number }[] = [];
  for (const p of points) {
    if (p.y === null) {
      if (piece.length) pieces.push(piece);
      piece = [];
    } else piece.push({ x: p.x, y: p.y });
  }
  if (piece.length) pieces.push(piece);

  const sign = (v: number) => (v < 0 ? -1 : v > 0 ? 1 : 0);
  return pieces
    .map((pts) => {
      const n = pts.length;
      if (n === 1) return `M${pts[0].x},${pts[0].y}Z`;
      if (n === 2) return `M${pts[0].x},${pts[0].y}L${pts[1].x},${pts[1].y}`;
      const h = pts.slice(1).map((p, i) => p.x - pts[i].x);
      const s = pts.slice(1).map((p, i) => (p.y - pts[i].y) / h[i]);
      const t = new Array<number>(n);
      for (let i = 1; i < n - 1; i++) {
        const p = (s[i - 1] * h[i] + s[i] * h[i - 1]) / (h[i - 1] + h[i]);
        t[i] = (sign(s[i - 1]) + sign(s[i])) * Math.min(Math.abs(s[i - 1]), Math.abs(s[i]), 0.5 * Math.abs(p));
      }
      t[0] = (3 * s[0] - t[1]) / 2;
      t[n - 1] = (3 * s[n - 2] - t[n - 2]) / 2;
      let d = `M${pts[0].x},${pts[0].y}`;
      for (let i = 0; i < n - 1; i++) {
        const dx = h[i] / 3;
        d += `C${pts[i].x + dx},${pts[i].y + dx * t[i]},${pts[i + 1].x - dx},${pts[i + 1].y - dx * t[i + 1]},${pts[i + 1].x},${pts[i + 1].y}`;
      }
      return d;
    })
    .join('');
}

/** d3's monotone curve (through Recharts), an independent implementation of the same rule. */
function d3Path(points: Point[]): string {
  const markup = renderToStaticMarkup(<Curve type="monotone" layout="horizontal" points={points} connectNulls={false} />);
  return /\sd="([^"]*)"/.exec(markup)?.[1] ?? '';
}

/** Commands and numbers of a path, numbers rounded so that float noise does not count. */
function tokens(d: string): (string | number)[] {
  return (d.match(/[A-Za-z]|-?\d*\.?\d+(?:e[-+]?\d+)?/g) ?? []).map((t) =>
    /[A-Za-z]/.test(t) ? t : Math.round(Number(t) * 1e6) / 1e6,
  );
}

const at = (ys: (number | null)[], step = 100): Point[] => ys.map((y, k) => ({ x: 80 + k * step, y }));

describe('the monotone curve the chart draws', () => {
  it.each([
    ['a rise with a peak and a dip', at([300, 250, 120, 180, 180, 60])],
    ['uneven spacing', [{ x: 0, y: 10 }, { x: 7, y: 40 }, { x: 9, y: 45 }, { x: 50, y: 0 }]],
    ['three points', at([10, 60, 30])],
    ['two points are straight', at([10, 60])],
    ['a gap breaks the curve', at([10, 60, 30, null, 40, 50, 70, 20])],
    ['one-point pieces draw nothing', at([10, null, 30, 40, null, 50])],
    ['a single point', at([42])],
  ])('%s', (_name, points) => {
    expect(tokens(chartPath(points))).toEqual(tokens(steffenPath(points)));
    expect(tokens(chartPath(points))).toEqual(tokens(d3Path(points)));
  });

  it('never overshoots its points', () => {
    const ys = [300, 250, 120, 180, 180, 60, 61, 400];
    const d = chartPath(at(ys));
    // Every Bézier segment's control points stay within its two end values.
    const segs = d.split('C').slice(1).map((seg) => seg.split(',').map(Number));
    expect(segs).toHaveLength(ys.length - 1);
    segs.forEach((seg, k) => {
      const [lo, hi] = [Math.min(ys[k], ys[k + 1]), Math.max(ys[k], ys[k + 1])];
      for (const y of [seg[1], seg[3]]) {
        expect(y).toBeGreaterThanOrEqual(lo - 1e-9);
        expect(y).toBeLessThanOrEqual(hi + 1e-9);
      }
    });
  });
});

describe('revealDash', () => {
  it.each([
    ['solid line', 30, 100, undefined, '30px 100px'],
    ['dashed, ends inside a dash', 13, 100, '5 5', '5px 5px 3px 100px'],
    ['dashed, ends inside a gap', 17, 100, '5 5', '5px 5px 5px 102px'],
    ['dashed, ends on a period', 20, 100, '5 5', '5px 5px 5px 105px'],
    ['nothing shown yet', 0, 100, '5 5', '0px 100px'],
  ])('%s', (_name, visible, total, pattern, expected) => {
    expect(revealDash(visible, total, pattern)).toBe(expected);
  });
});
