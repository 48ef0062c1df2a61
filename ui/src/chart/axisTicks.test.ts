import { describe, expect, it } from 'vitest';
import { axisTicks } from './axisTicks';

describe('axisTicks', () => {
  it.each([
    ['largest 287.3', [12, 287.3], [0, 75, 150, 225, 300]],
    ['largest 512', [512, 40], [0, 150, 300, 450, 600]],
    ['largest 380', [380], [0, 95, 190, 285, 380]],
    ['largest 101', [101, 3], [0, 30, 60, 90, 120]],
    ['largest 7.3', [7.3], [0, 2, 4, 6, 8]],
    ['largest 0.42: exact decimals', [0.42, 0.1], [0, 0.15, 0.3, 0.45, 0.6]],
    ['0.3: step 0.075', [0.3], [0, 0.075, 0.15, 0.225, 0.3]],
    ['all zero', [0, 0, 0], [0, 1, 2, 3, 4]],
    ['no values', [], [0, 1, 2, 3, 4]],
    ['-20 to 300 grows the step', [-20, 300], [-100, 0, 100, 200, 300]],
    ['all negative centre on the data', [-300, -20], [-300, -225, -150, -75, 0]],
    ['all negative, narrow', [-100, -90], [-102, -99, -96, -93, -90]],
    ['one repeated negative value: zero on top, steps added above', [-5, -5], [-6, -4, -2, 0, 2]],
    ['negative up to zero', [-20, 0], [-20, -15, -10, -5, 0]],
    ['negative up to zero: spare steps above zero', [-5, 0], [-6, -4, -2, 0, 2]],
    ['a negligible negative still takes a step', [400, -1e-310], [-150, 0, 150, 300, 450]],
    ['a negligible positive still takes a step', [-4e307, 1e-300], [-4.5e307, -3e307, -1.5e307, 0, 1.5e307]],
    ['a span beyond the largest double', [1e308, -1e308], [-1e308, -5e307, 0, 5e307, 1e308]],
    ['large values', [12000, 5], [0, 3000, 6000, 9000, 12000]],
    ['infinite values take no part', [Infinity, 287.3, -Infinity], [0, 75, 150, 225, 300]],
    ['only infinite values', [Infinity], [0, 1, 2, 3, 4]],
  ])('%s', (_name, values, expected) => {
    const ticks = axisTicks(values);
    expect(ticks).toEqual(expected);
    expect(ticks.map(String)).toEqual(expected.map(String));
  });
});
