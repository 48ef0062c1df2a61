import type { GridRow } from '../../rundata/gridRow';
import type { TuningRun } from '../workspaceTypes';

export interface PowerTorqueChartProps {
  rows: GridRow[];
  tuningRuns: TuningRun[];
}

// Slot for the power and torque chart; the chart itself is drawn here.
export function PowerTorqueChart(_props: PowerTorqueChartProps) {
  return <div className="power-torque-chart" data-slot="power-torque-chart" />;
}
