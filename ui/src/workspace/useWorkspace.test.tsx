// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { StrictMode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { RunPoint } from '../rundata/runPoint';
import { readRunFile } from '../rundata/readRunFile';
import { useWorkspace } from './useWorkspace';

vi.mock('../rundata/readRunFile', () => ({ readRunFile: vi.fn() }));

/** The reads started so far, each with its file and the completion to finish it with. */
const reads: { file: File; finish: (run: RunPoint[]) => void }[] = [];

beforeEach(() => {
  reads.length = 0;
  vi.mocked(readRunFile).mockImplementation((file, onRun) => {
    reads.push({ file, finish: onRun });
    return Promise.resolve();
  });
});

const run = (rpm: number): RunPoint[] => [{ rpm, torque: 100, power: 50 }];

function renderWorkspace() {
  return renderHook(() => useWorkspace(), { wrapper: StrictMode });
}

describe('useWorkspace', () => {
  it('applies reads that complete in reverse order to the state of their moment', () => {
    const { result } = renderWorkspace();
    act(() => result.current.actions.addTuningRun());
    const id = result.current.state.tuningRuns[0].id;
    const [first, second] = [new File(['a'], 'first.csv'), new File(['b'], 'second.csv')];
    act(() => {
      result.current.actions.loadTuningRun(id, first);
      result.current.actions.loadTuningRun(id, second);
    });
    act(() => result.current.actions.renameTuningRun(id, 'Stage 2'));
    act(() => reads[1].finish(run(3000)));
    act(() => result.current.actions.addTuningRun());
    act(() => reads[0].finish(run(2000)));

    const { tuningRuns, gridRows } = result.current.state;
    expect(tuningRuns).toHaveLength(2);
    expect(tuningRuns[0]).toMatchObject({ id, name: 'Stage 2', file: first, rawData: run(2000) });
    expect(gridRows).toEqual([{ rpm: 2000, tunedTorque_0: 100, tunedPower_0: 50 }]);
    expect(result.current.loadedTuningRuns).toEqual([tuningRuns[0]]);
    expect(result.current.exportAllowed).toBe(true);
  });

  it('replaces the base run on delivery and keeps it when a read delivers nothing', () => {
    const { result } = renderWorkspace();
    act(() => result.current.actions.loadBaseRun(new File(['x'], 'base.csv')));
    expect(result.current.state.baseRun).toEqual([]);
    act(() => reads[0].finish(run(1000)));
    expect(result.current.state.baseRun).toEqual(run(1000));
    // A rejected file never calls its completion.
    act(() => result.current.actions.loadBaseRun(new File(['y'], 'bad.csv')));
    expect(result.current.state.baseRun).toEqual(run(1000));
    act(() => result.current.actions.clearBaseRun());
    expect(result.current.state.gridRows).toEqual([]);
  });

  it('wires the remaining actions and keeps their identity across renders', () => {
    const { result } = renderWorkspace();
    const actions = result.current.actions;
    act(() => {
      actions.setVehicleName('Golf');
      actions.setWeight('1e3');
      actions.selectTab('settings');
      actions.setExportRunning(true);
    });
    expect(result.current.actions).toBe(actions);
    expect(result.current.state).toMatchObject({ vehicleName: 'Golf', weight: 1000, activeTab: 'settings', exportRunning: true });
    act(() => actions.setWeight(''));
    expect(result.current.state.weight).toBe(0);
  });

  it('gives runs added in one millisecond distinct ids', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_000);
    const { result } = renderWorkspace();
    act(() => {
      result.current.actions.addTuningRun();
      result.current.actions.addTuningRun();
    });
    expect(result.current.state.tuningRuns.map((r) => r.id)).toEqual(['1700000000000', '1700000000001']);
    vi.restoreAllMocks();
  });
});
