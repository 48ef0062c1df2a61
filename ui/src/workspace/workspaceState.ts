import { buildComparisonGrid } from '../rundata/comparisonGrid';
import type { RunPoint } from '../rundata/runPoint';
import type { Tab, TuningRun, WorkspaceState } from './workspaceTypes';

/** Tuning-run colours, handed out in creation order and starting over after the fifth. */
export const RUN_PALETTE = ['#00E5FF', '#FF3366', '#FFD700', '#00FF66', '#B266FF'] as const;

export function createWorkspaceState(): WorkspaceState {
  return {
    vehicleName: 'Mein Fahrzeug',
    weight: 1500,
    activeTab: 'dataRuns',
    baseRun: [],
    tuningRuns: [],
    gridRows: [],
    exportRunning: false,
  };
}

/** Rebuilds the grid from the runs; with nothing loaded it is empty without a merge. */
function withGrid(state: WorkspaceState): WorkspaceState {
  const anyLoaded = state.baseRun.length > 0 || state.tuningRuns.some((run) => run.rawData.length > 0);
  const gridRows = anyLoaded ? buildComparisonGrid(state.baseRun, state.tuningRuns.map((run) => run.rawData)) : [];
  return { ...state, gridRows };
}

/** Copies the record with `id` with the given fields; an unknown id leaves the state as it is. */
function updateTuningRun(state: WorkspaceState, id: string, change: Partial<TuningRun>): WorkspaceState {
  if (!state.tuningRuns.some((run) => run.id === id)) return state;
  const tuningRuns = state.tuningRuns.map((run) => (run.id === id ? { ...run, ...change } : run));
  return withGrid({ ...state, tuningRuns });
}

export function deliverBaseRun(state: WorkspaceState, run: RunPoint[]): WorkspaceState {
  return withGrid({ ...state, baseRun: run });
}

export function clearBaseRun(state: WorkspaceState): WorkspaceState {
  return withGrid({ ...state, baseRun: [] });
}

/**
 * The `id` of a new record: the clock in milliseconds, moved past the newest id when the
 * clock repeats or goes back, so ids never collide. Ids only grow, so the last is the newest.
 */
function nextRunId(tuningRuns: TuningRun[], now: number): string {
  const last = tuningRuns.at(-1);
  const after = last === undefined ? -Infinity : Number(last.id) + 1;
  return String(Math.max(Math.floor(now), after));
}

export function addTuningRun(state: WorkspaceState, now: number): WorkspaceState {
  const count = state.tuningRuns.length;
  const run: TuningRun = {
    id: nextRunId(state.tuningRuns, now),
    name: `Tuning Run ${count + 1}`,
    file: null,
    rawData: [],
    color: RUN_PALETTE[count % RUN_PALETTE.length],
  };
  return withGrid({ ...state, tuningRuns: [...state.tuningRuns, run] });
}

export function renameTuningRun(state: WorkspaceState, id: string, name: string): WorkspaceState {
  return updateTuningRun(state, id, { name });
}

/** A finished read into the record with `id`, applied to the list as it is now. */
export function deliverTuningRun(state: WorkspaceState, id: string, file: File, run: RunPoint[]): WorkspaceState {
  return updateTuningRun(state, id, { file, rawData: run });
}

export function clearTuningRun(state: WorkspaceState, id: string): WorkspaceState {
  return updateTuningRun(state, id, { file: null, rawData: [] });
}

export function setVehicleName(state: WorkspaceState, vehicleName: string): WorkspaceState {
  return { ...state, vehicleName };
}

const DECIMAL_NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** The weight field's text as a number: empty or not a decimal number gives 0. */
export function weightFromText(text: string): number {
  const trimmed = text.trim();
  if (!DECIMAL_NUMBER.test(trimmed)) return 0;
  const weight = Number(trimmed);
  return weight === 0 ? 0 : weight;
}

export function setWeight(state: WorkspaceState, text: string): WorkspaceState {
  return { ...state, weight: weightFromText(text) };
}

export function selectTab(state: WorkspaceState, activeTab: Tab): WorkspaceState {
  return { ...state, activeTab };
}

export function setExportRunning(state: WorkspaceState, exportRunning: boolean): WorkspaceState {
  return { ...state, exportRunning };
}

export function isExportAllowed(state: WorkspaceState): boolean {
  return state.gridRows.length > 0 && !state.exportRunning;
}

export function loadedTuningRuns(state: Pick<WorkspaceState, 'tuningRuns'>): TuningRun[] {
  return state.tuningRuns.filter((run) => run.rawData.length > 0);
}
