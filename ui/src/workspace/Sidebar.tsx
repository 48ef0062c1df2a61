import type { Workspace } from './workspaceTypes';
import { BaseRunCard } from './BaseRunCard';
import { ExportButton } from './ExportButton';
import { SettingsForm } from './SettingsForm';
import { SidebarHeader } from './SidebarHeader';
import { TabRow } from './TabRow';
import { TuningSection } from './TuningSection';

export interface SidebarProps {
  workspace: Workspace;
  /** A press of the export button, with the time it was made. */
  onExport(pressedAt: number): void;
}

/** The left column: every control of the program. It keeps no data of its own. */
export function Sidebar({ workspace, onExport }: SidebarProps) {
  const { state, actions, exportAllowed } = workspace;
  return (
    <aside className="sidebar" data-testid="sidebar">
      <SidebarHeader />
      <TabRow activeTab={state.activeTab} onSelect={actions.selectTab} />
      <div className="sidebar__content" role="tabpanel" data-testid="sidebar-content">
        {state.activeTab === 'dataRuns' ? (
          <>
            <BaseRunCard baseRun={state.baseRun} onLoad={actions.loadBaseRun} onClear={actions.clearBaseRun} />
            <TuningSection
              tuningRuns={state.tuningRuns}
              onAdd={actions.addTuningRun}
              onRename={actions.renameTuningRun}
              onLoad={actions.loadTuningRun}
              onClear={actions.clearTuningRun}
            />
          </>
        ) : (
          <SettingsForm
            vehicleName={state.vehicleName}
            weight={state.weight}
            onVehicleName={actions.setVehicleName}
            onWeight={actions.setWeight}
          />
        )}
      </div>
      <footer className="sidebar__footer">
        <ExportButton allowed={exportAllowed} running={state.exportRunning} onExport={onExport} />
      </footer>
    </aside>
  );
}
