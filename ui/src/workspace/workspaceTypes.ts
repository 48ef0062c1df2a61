import type { GridRow } from '../rundata/gridRow';
import type { RunPoint } from '../rundata/runPoint';

export type Tab = 'dataRuns' | 'settings';

/** A user-added comparison run. Found by `id`, never by position. */
export interface TuningRun {
  id: string;
  name: string;
  file: File | null;
  rawData: RunPoint[];
  color: string;
}

export interface WorkspaceState {
  vehicleName: string;
  weight: number;
  activeTab: Tab;
  baseRun: RunPoint[];
  tuningRuns: TuningRun[];
  gridRows: GridRow[];
  exportRunning: boolean;
}

/** What the panels may do to the workspace; every call applies at once. */
export interface WorkspaceActions {
  loadBaseRun(file: File): void;
  clearBaseRun(): void;
  addTuningRun(): void;
  renameTuningRun(id: string, name: string): void;
  loadTuningRun(id: string, file: File): void;
  clearTuningRun(id: string): void;
  setVehicleName(name: string): void;
  setWeight(text: string): void;
  selectTab(tab: Tab): void;
  setExportRunning(running: boolean): void;
}

export interface Workspace {
  state: WorkspaceState;
  actions: WorkspaceActions;
  /** Grid rows exist and no export is running. */
  exportAllowed: boolean;
  /** Records whose `rawData` is not empty, in list order. */
  loadedTuningRuns: TuningRun[];
}
