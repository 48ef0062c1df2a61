// @vitest-environment jsdom
import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Curve } from './chartLayout';
import { chartSeries } from './chartSeries';
import { SeriesLines, verticalRescale } from './SeriesLines';
import { steffenPath } from './steffenCurve';

// The draw-in as the DOM sees it, frame by frame under fake timers. jsdom measures no paths,
// so every curve counts as 300 px long.
const [power, torque] = chartSeries([]);
const curve = (series: Curve['series'], ys: number[]): Curve => ({
  series,
  points: ys.map((y, k) => ({ x: 80 + k * 100, y })),
});

function Lines({ targets }: { targets: Curve[] }) {
  return (
    <svg>
      <SeriesLines targets={targets} animate durationMs={1500} />
    </svg>
  );
}

const path = (container: HTMLElement, key: string) =>
  container.querySelector(`.chart-series--${key} path`) as SVGPathElement;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
  Object.defineProperty(SVGElement.prototype, 'getTotalLength', { configurable: true, value: () => 300 });
});
afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('the draw-in of the series lines', () => {
  it('leaves a curve that stands whole at its new points as it is, and draws in the one that changed', () => {
    const first = [curve(power, [100, 50, 80]), curve(torque, [200, 150, 120])];
    const { container, rerender } = render(<Lines targets={first} />);
    act(() => vi.advanceTimersByTime(1600));
    expect(path(container, 'oriPower').style.strokeDasharray).toBe('');

    // A new grid: power stays where it was, torque moves.
    const setD = vi.spyOn(path(container, 'oriPower'), 'setAttribute');
    rerender(<Lines targets={[curve(power, [100, 50, 80]), curve(torque, [210, 140, 130])]} />);
    act(() => vi.advanceTimersByTime(400));
    expect(setD).not.toHaveBeenCalled();
    expect(path(container, 'oriPower').getAttribute('d')).toBe(steffenPath(first[0].points));
    expect(path(container, 'oriPower').style.strokeDasharray).toBe('');
    expect(path(container, 'oriTorque').getAttribute('d')).not.toBe(steffenPath(curve(torque, [210, 140, 130]).points));

    act(() => vi.advanceTimersByTime(1200));
    expect(path(container, 'oriTorque').getAttribute('d')).toBe(steffenPath(curve(torque, [210, 140, 130]).points));
  });

  it('finishes a draw-in that a change to the same points cut short', () => {
    const { container, rerender } = render(<Lines targets={[curve(power, [100, 50, 80])]} />);
    act(() => vi.advanceTimersByTime(300));
    expect(path(container, 'oriPower').style.strokeDasharray).toMatch(/px/);

    rerender(<Lines targets={[curve(power, [100, 50, 80])]} />);
    act(() => vi.advanceTimersByTime(1600));
    expect(path(container, 'oriPower').style.strokeDasharray).toBe('');
    expect(path(container, 'oriPower').getAttribute('d')).toBe(steffenPath(curve(power, [100, 50, 80]).points));
  });

  it('glides a curve under a new axis range by a vertical scale, and leaves the real path at rest', () => {
    const { container, rerender } = render(<Lines targets={[curve(power, [100, 50, 80])]} />);
    act(() => vi.advanceTimersByTime(1600));
    // The axis range grows: every height halves towards the plot's bottom at y = 200.
    const next = curve(power, [150, 125, 140]);
    rerender(<Lines targets={[next]} />);
    const p = path(container, 'oriPower');
    expect(p.getAttribute('d')).toBe(steffenPath(next.points));
    // Frame 0 shows the old curve: y_old = 2·y_new − 200.
    expect(p.getAttribute('transform')).toBe('matrix(1 0 0 2 0 -200)');
    expect(p.getAttribute('vector-effect')).toBe('non-scaling-stroke');
    act(() => vi.advanceTimersByTime(750));
    const [, , , a, , b] = p.getAttribute('transform')!.match(/-?[\d.e-]+/g)!.map(Number);
    expect(a).toBeGreaterThan(1);
    expect(a).toBeLessThan(2);
    expect(b).toBeCloseTo(200 * (1 - a), 9);

    act(() => vi.advanceTimersByTime(900));
    expect(p.getAttribute('d')).toBe(steffenPath(next.points));
    expect(p.hasAttribute('transform')).toBe(false);
    expect(p.hasAttribute('vector-effect')).toBe(false);
  });

  it('reads no length for a curve squeezed towards its new heights, and ends a scale cut short by a new change', () => {
    const { container, rerender } = render(<Lines targets={[curve(power, [100, 50, 80])]} />);
    act(() => vi.advanceTimersByTime(1600));
    const p = path(container, 'oriPower');
    const length = vi.spyOn(p, 'getTotalLength');
    // Half the heights above y = 200: shorter than before.
    rerender(<Lines targets={[curve(power, [150, 125, 140])]} />);
    expect(length).not.toHaveBeenCalled();
    expect(p.style.strokeDasharray).toBe('');
    act(() => vi.advanceTimersByTime(500));
    expect(p.hasAttribute('transform')).toBe(true);

    // Cut short by a change that bends the curve: no scale is left on it.
    const bent = curve(power, [20, 180, 60]);
    rerender(<Lines targets={[bent]} />);
    expect(length).toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1600));
    expect(p.hasAttribute('transform')).toBe(false);
    expect(p.getAttribute('d')).toBe(steffenPath(bent.points));
  });
});

describe('a vertical scale between two curves', () => {
  const pts = (ys: (number | null)[], xs = ys.map((_, k) => k * 10)) => ys.map((y, k) => ({ x: xs[k], y }));
  it.each([
    ['heights doubled around 200', pts([0, 100, 150]), pts([100, 150, 175]), { a: 2, b: -200 }],
    ['moved up as a whole', pts([90, null, 70]), pts([100, null, 80]), { a: 1, b: -10 }],
    ['a flat line moved', pts([40, 40]), pts([60, 60]), { a: 1, b: -20 }],
    ['bent', pts([0, 100, 150]), pts([100, 140, 175]), null],
    ['mirrored', pts([100, 0]), pts([0, 100]), null],
    ['a gap elsewhere', pts([90, null, 70]), pts([100, 90, 80]), null],
    ['other x', pts([0, 100], [0, 10]), pts([0, 100], [0, 20]), null],
    ['other lengths', pts([0, 100, 150]), pts([0, 100]), null],
    ['no value at all', pts([null]), pts([null]), null],
  ])('%s', (_, from, to, want) => {
    const got = verticalRescale(from, to);
    if (want === null) expect(got).toBeNull();
    else {
      expect(got!.a).toBeCloseTo(want.a, 12);
      expect(got!.b).toBeCloseTo(want.b, 12);
    }
  });
});
