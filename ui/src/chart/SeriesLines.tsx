import { memo, useLayoutEffect, useRef } from 'react';
import type { Curve } from './chartLayout';
import { ease } from './easing';
import { steffenPath, type CurvePoint } from './steffenCurve';

interface SeriesLinesProps {
  targets: Curve[];
  /** Animate towards these targets (first appearance and grid changes); otherwise draw them at once. */
  animate: boolean;
  durationMs: number;
}

/** What a series showed last: its points and the longest length of it ever shown. */
interface Shown {
  /** Worked out only when a later change glides from them: most frames are never cut short. */
  points: () => CurvePoint[];
  longest: number;
  /** Drawn whole at its target: a new target at the same points changes nothing on screen. */
  atRest: boolean;
}

/**
 * The series curves, drawn into the chart's curve layer. Frames of the animation write the paths' geometry
 * straight into the DOM, so React renders only when the targets change. A series that already stands
 * whole at its new points (most of them when one run changes) is left as it is: gliding to the same
 * points and growing from its full length would draw the same picture in every frame.
 */
export const SeriesLines = memo(function SeriesLines({ targets, animate, durationMs }: SeriesLinesProps) {
  const paths = useRef(new Map<string, SVGPathElement>());
  const shown = useRef(new Map<string, Shown>());

  useLayoutEffect(() => {
    const changed = targets.filter(({ series, points }) => {
      const before = shown.current.get(series.key);
      return !(before?.atRest && samePoints(before.points(), points));
    });
    // Every path is written before any length is read, so layout runs once, not once per path.
    const written = changed.map(({ series, points }) => {
      const path = paths.current.get(series.key)!;
      const finalPath = steffenPath(points);
      path.setAttribute('d', finalPath);
      // A draw-in cut short may have left its scale on the path.
      path.removeAttribute('transform');
      path.removeAttribute('vector-effect');
      return { series, points, path, finalPath };
    });
    const runs = written.map(({ series, points, path, finalPath }) => {
      const before = shown.current.get(series.key);
      const from = before?.points();
      const rescale = from ? verticalRescale(from, points) : null;
      const longest = before?.longest ?? 0;
      // Squeezed towards its new heights a curve whole before grows no longer: it needs no
      // reveal, and reading its length (a layout and a walk along the path) can be saved.
      const shorter = before?.atRest === true && rescale !== null && rescale.a >= 1;
      return {
        key: series.key,
        path,
        points,
        from: from && from.length > 0 ? from : undefined,
        rescale,
        longest,
        total: shorter ? longest : path.getTotalLength(),
        dash: series.dash,
        finalPath,
        drawnPath: finalPath,
        drawnDash: path.style.strokeDasharray,
        transformed: false,
      };
    });
    if (runs.length === 0) return;

    const draw = (progress: number) => {
      for (const run of runs) {
        const { from, rescale } = run;
        const whole = progress >= 1 || !from;
        let frame: () => CurvePoint[] = () => run.points;
        if (!whole && rescale) {
          frame = lazily(() => glide(from, run.points, progress));
          // Only the heights move, each in proportion: the final path (written above) under a vertical
          // scale is the glide's own path, and one short attribute costs far less than new path text.
          const [a, b] = [(1 - progress) * rescale.a + progress, (1 - progress) * rescale.b];
          run.path.setAttribute('transform', `matrix(1 0 0 ${a} 0 ${b})`);
          if (!run.transformed) run.path.setAttribute('vector-effect', 'non-scaling-stroke');
          run.transformed = true;
        } else {
          const points = whole ? run.points : glide(from, run.points, progress);
          frame = () => points;
          const d = whole ? run.finalPath : steffenPath(points);
          if (d !== run.drawnPath) run.path.setAttribute('d', d);
          run.drawnPath = d;
          if (run.transformed) {
            run.path.removeAttribute('transform');
            run.path.removeAttribute('vector-effect');
            run.transformed = false;
          }
        }
        const visible = Math.min(run.total, run.longest + progress * run.total);
        const dash = visible >= run.total ? '' : revealDash(visible, run.total, run.dash);
        if (dash !== run.drawnDash) run.path.style.strokeDasharray = dash;
        run.drawnDash = dash;
        const atRest = whole && visible >= run.total;
        shown.current.set(run.key, {
          points: frame,
          longest: Math.max(run.longest, visible),
          atRest,
        });
      }
    };

    if (!animate) {
      draw(1);
      return;
    }
    const startedAt = performance.now();
    let frame = 0;
    draw(0);
    const step = (now: number) => {
      const linear = Math.min(1, (now - startedAt) / durationMs);
      draw(ease(linear));
      if (linear < 1) frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [targets, animate, durationMs]);

  return (
    <>
      {targets.map(({ series }) => (
        <g key={series.key} className={`chart-series chart-series--${series.key}`}>
          <path
            ref={(el) => {
              if (el) paths.current.set(series.key, el);
              else paths.current.delete(series.key);
            }}
            className="chart-series__curve"
            fill="none"
            stroke={series.color}
            strokeWidth={series.strokeWidth}
            strokeOpacity={series.opacity}
            strokeDasharray={series.dash}
          />
        </g>
      ))}
    </>
  );
});

function lazily<T>(make: () => T): () => T {
  let value: T | undefined;
  return () => (value ??= make());
}

/** y' = a·y + b. */
interface Rescale {
  a: number;
  b: number;
}

/**
 * The vertical scale that takes the new points to the old ones, when there is one: the same x
 * everywhere, gaps at the same rows, and every old height the same positive multiple of the new one
 * plus one offset (an unchanged series under a new axis range).
 */
export function verticalRescale(from: readonly CurvePoint[], to: readonly CurvePoint[]): Rescale | null {
  if (from.length !== to.length) return null;
  let lo = -1;
  let hi = -1;
  for (let k = 0; k < to.length; k++) {
    if (from[k].x !== to[k].x || (from[k].y === null) !== (to[k].y === null)) return null;
    const y = to[k].y;
    if (y === null) continue;
    if (lo < 0 || y < to[lo].y!) lo = k;
    if (hi < 0 || y > to[hi].y!) hi = k;
  }
  if (lo < 0) return null;
  const span = to[hi].y! - to[lo].y!;
  const a = span > 0 ? (from[hi].y! - from[lo].y!) / span : 1;
  const b = from[lo].y! - a * to[lo].y!;
  if (!(a > 0) || !Number.isFinite(b)) return null;
  // A path is text with a few digits; a tenth of a thousandth of a pixel is no visible difference.
  for (let k = 0; k < to.length; k++) {
    const y = to[k].y;
    if (y !== null && Math.abs(a * y + b - from[k].y!) > 1e-4) return null;
  }
  return { a, b };
}

function samePoints(a: readonly CurvePoint[], b: readonly CurvePoint[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i].x !== b[i].x || a[i].y !== b[i].y) return false;
  return true;
}

/**
 * Point k of the new curve starts from old point floor(k × old / new) and
 * glides to its place; where that old point had no value it takes its height at once.
 */
function glide(from: CurvePoint[], to: CurvePoint[], t: number): CurvePoint[] {
  const ratio = from.length / to.length;
  return to.map((next, k) => {
    const prev = from[Math.floor(k * ratio)];
    const x = prev.x + (next.x - prev.x) * t;
    if (next.y === null) return { x, y: null };
    const y = prev.y === null ? next.y : prev.y + (next.y - prev.y) * t;
    return { x, y };
  });
}

/** A dash array that shows the first `visible` px of the path, keeping its own dash pattern. */
export function revealDash(visible: number, total: number, pattern?: string): string {
  const lengths = pattern ? pattern.split(/[ ,]+/).map(Number) : [];
  if (lengths.length === 0 || visible <= 0) return `${Math.max(0, visible)}px ${total}px`;
  const period = lengths.length % 2 === 0 ? lengths : [...lengths, ...lengths];
  const out: number[] = [];
  let used = 0;
  for (let i = 0; used < visible; i = (i + 1) % period.length) {
    const length = Math.min(period[i], visible - used);
    out.push(length);
    used += length;
  }
  // End on a gap that hides the rest of the path.
  if (out.length % 2 === 1) out.push(total);
  else out[out.length - 1] += total;
  return out.map((n) => `${n}px`).join(' ');
}
