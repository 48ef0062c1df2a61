import { describe, expect, it, vi } from 'vitest';
import type { RunPoint } from '../rundata/runPoint';
import * as grid from '../rundata/comparisonGrid';
import {
  addTuningRun,
  clearBaseRun,
  clearTuningRun,
  createWorkspaceState,
  deliverBaseRun,
  deliverTuningRun,
  isExportAllowed,
  loadedTuningRuns,
  renameTuningRun,
  selectTab,
  setExportRunning,
  setVehicleName,
  setWeight,
  weightFromText,
} from './workspaceState';
import type { WorkspaceState } from './workspaceTypes';

vi.mock('../rundata/comparisonGrid', { spy: true });

const base: RunPoint[] = [{ rpm: 1000, torque: 150, power: 80 }];
const tuned: RunPoint[] = [{ rpm: 2000, torque: 200, power: 120 }];
const file = (name: string) => new File(['x'], name);

/** A state with `n` tuning runs added at t = 1000, 1001, ... */
function withRuns(n: number, state = createWorkspaceState()): WorkspaceState {
  for (let i = 0; i < n; i++) state = addTuningRun(state, 1000 + i);
  return state;
}

describe('workspace state', () => {
  it('starts with the initial values', () => {
    const state = createWorkspaceState();
    expect(state).toEqual({
      vehicleName: 'Mein Fahrzeug',
      weight: 1500,
      activeTab: 'dataRuns',
      baseRun: [],
      tuningRuns: [],
      gridRows: [],
      exportRunning: false,
    });
    expect(isExportAllowed(state)).toBe(false);
    expect(loadedTuningRuns(state)).toEqual([]);
  });

  it('names runs by count and hands out the palette in creation order', () => {
    let state = withRuns(3);
    state = renameTuningRun(state, state.tuningRuns[0].id, 'Tuning Run 4');
    state = withRuns(3, state);
    expect(state.tuningRuns.map((r) => [r.name, r.color])).toEqual([
      ['Tuning Run 4', '#00E5FF'],
      ['Tuning Run 2', '#FF3366'],
      ['Tuning Run 3', '#FFD700'],
      ['Tuning Run 4', '#00FF66'],
      ['Tuning Run 5', '#B266FF'],
      ['Tuning Run 6', '#00E5FF'],
    ]);
    expect(state.tuningRuns[0]).toMatchObject({ file: null, rawData: [] });
  });

  it.each<[string, number[], string[]]>([
    ['clock moving on', [1000, 1005], ['1000', '1005']],
    ['same millisecond', [1000, 1000, 1000], ['1000', '1001', '1002']],
    ['clock going back', [1000, 999, 998], ['1000', '1001', '1002']],
    ['clock catching up', [1000, 1000, 1500], ['1000', '1001', '1500']],
  ])('keeps ids unique: %s', (_, times, ids) => {
    let state = createWorkspaceState();
    for (const t of times) state = addTuningRun(state, t);
    expect(state.tuningRuns.map((r) => r.id)).toEqual(ids);
  });

  it('copies the affected record and keeps the others', () => {
    const before = withRuns(2);
    const [first, second] = before.tuningRuns;
    const after = renameTuningRun(before, second.id, ' neu ');
    expect(after.tuningRuns[0]).toBe(first);
    expect(after.tuningRuns[1]).not.toBe(second);
    expect(after.tuningRuns[1]).toEqual({ ...second, name: ' neu ' });
    expect(before.tuningRuns[1].name).toBe('Tuning Run 2');
    expect(renameTuningRun(before, 'no such id', 'x')).toBe(before);
  });

  it('loads, clears and reloads a tuning run under the same series index and colour', () => {
    let state = withRuns(2);
    const id = state.tuningRuns[0].id;
    const chosen = file('a.csv');
    state = deliverTuningRun(state, id, chosen, tuned);
    expect(state.tuningRuns[0]).toMatchObject({ file: chosen, rawData: tuned });
    expect(state.gridRows).toEqual([{ rpm: 2000, tunedTorque_0: 200, tunedPower_0: 120 }]);
    expect(loadedTuningRuns(state)).toEqual([state.tuningRuns[0]]);
    state = clearTuningRun(state, id);
    expect(state.tuningRuns[0]).toMatchObject({ id, name: 'Tuning Run 1', color: '#00E5FF', file: null, rawData: [] });
    expect(state.gridRows).toEqual([]);
    state = deliverTuningRun(state, id, chosen, tuned);
    expect(state.gridRows[0]).toHaveProperty('tunedTorque_0', 200);
  });

  it('an empty delivery sets the file but leaves the run not loaded', () => {
    let state = withRuns(1);
    state = deliverTuningRun(state, state.tuningRuns[0].id, file('empty.csv'), []);
    expect(state.tuningRuns[0].file?.name).toBe('empty.csv');
    expect(loadedTuningRuns(state)).toEqual([]);
  });

  it('keeps tuning rows after the base run is cleared, and empties the grid when nothing is left', () => {
    let state = deliverBaseRun(withRuns(1), base);
    state = deliverTuningRun(state, state.tuningRuns[0].id, file('t.csv'), tuned);
    expect(state.gridRows.map((r) => r.rpm)).toEqual([1000, 2000]);
    state = clearBaseRun(state);
    expect(state.gridRows).toEqual([{ rpm: 2000, tunedTorque_0: 200, tunedPower_0: 120 }]);
    expect(isExportAllowed(state)).toBe(true);
    expect(isExportAllowed(setExportRunning(state, true))).toBe(false);
    state = clearTuningRun(state, state.tuningRuns[0].id);
    expect(state.gridRows).toEqual([]);
    expect(isExportAllowed(state)).toBe(false);
  });

  it('rebuilds the grid after run changes only', () => {
    const build = vi.mocked(grid.buildComparisonGrid);
    let state = deliverBaseRun(withRuns(1), base);
    const id = state.tuningRuns[0].id;
    build.mockClear();
    state = renameTuningRun(state, id, 'x');
    state = addTuningRun(state, 5000);
    state = deliverTuningRun(state, id, file('t.csv'), tuned);
    state = clearTuningRun(state, id);
    state = deliverBaseRun(state, base);
    expect(build).toHaveBeenCalledTimes(5);
    const rows = state.gridRows;
    build.mockClear();
    state = setVehicleName(state, 'Golf');
    state = setWeight(state, '1200');
    state = selectTab(state, 'settings');
    state = setExportRunning(state, true);
    expect(build).not.toHaveBeenCalled();
    expect(state.gridRows).toBe(rows);
    // With an empty base run and nothing loaded the grid empties without a merge.
    state = clearBaseRun(state);
    state = addTuningRun(state, 6000);
    expect(build).not.toHaveBeenCalled();
    expect(state.gridRows).toEqual([]);
  });

  it('applies each delivery to the list of its moment', () => {
    let state = withRuns(1);
    const id = state.tuningRuns[0].id;
    // Two reads into one target, the second chosen file finishing first: the last to arrive wins.
    state = deliverTuningRun(state, id, file('second.csv'), [{ rpm: 3000, torque: 2, power: 2 }]);
    // Meanwhile the run is renamed and another one added.
    state = renameTuningRun(state, id, 'Stage 1');
    state = addTuningRun(state, 2000);
    state = deliverTuningRun(state, id, file('first.csv'), tuned);
    expect(state.tuningRuns[0]).toMatchObject({ name: 'Stage 1', rawData: tuned });
    expect(state.tuningRuns[0].file?.name).toBe('first.csv');
    expect(state.tuningRuns).toHaveLength(2);
  });

  it('leaves other items alone on tab, name and export changes', () => {
    const state = deliverBaseRun(createWorkspaceState(), base);
    const changed = setExportRunning(selectTab(setVehicleName(state, '  Golf GTI '), 'settings'), true);
    expect(changed).toEqual({ ...state, vehicleName: '  Golf GTI ', activeTab: 'settings', exportRunning: true });
  });
});

describe('weight field text', () => {
  it.each<[string, number]>([
    ['1500', 1500],
    ['1e3', 1000],
    ['1234.5', 1234.5],
    [' 980 ', 980],
    ['.5', 0.5],
    ['-0', 0],
    ['', 0],
    ['abc', 0],
    ['12kg', 0],
    ['0x10', 0],
    ['1,5', 0],
  ])('%j gives %d', (text, weight) => {
    expect(Object.is(weightFromText(text), weight)).toBe(true);
    expect(setWeight(createWorkspaceState(), text).weight).toBe(weight);
  });
});
