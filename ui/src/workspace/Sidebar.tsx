import { memo } from 'react';
import type { Announce } from './announcement';
import type { Workspace } from './workspaceTypes';
import { BaseRunCard } from './BaseRunCard';
import { ExportButton } from './ExportButton';
import { SettingsForm } from './SettingsForm';
import { SidebarHeader } from './SidebarHeader';
import { TAB_PANEL_ID, TabRow, tabId } from './TabRow';
import { TuningSection } from './TuningSection';

export interface SidebarProps {
  workspace: Workspace;
  /** A press of the export button, with the time it was made. */
  onExport(madeAt: number, clickCount: number): void;
  announce: Announce;
}

/** The left column: every control of the program. It keeps no data of its own. */
export const Sidebar = memo(function Sidebar({ workspace, onExport, announce }: SidebarProps) {
  const { state, actions, exportAllowed } = workspace;
  return (
    <aside className="sidebar" data-testid="sidebar">
      <SidebarHeader />
      <TabRow activeTab={state.activeTab} onSelect={actions.selectTab} />
      <div
        id={TAB_PANEL_ID}
        className="sidebar__content"
        role="tabpanel"
        aria-labelledby={tabId(state.activeTab)}
        data-testid="sidebar-content"
      >
        {state.activeTab === 'dataRuns' ? (
          <>
            <BaseRunCard
              baseRun={state.baseRun}
              onLoad={actions.loadBaseRun}
              onClear={actions.clearBaseRun}
              announce={announce}
            />
            <TuningSection
              tuningRuns={state.tuningRuns}
              onAdd={actions.addTuningRun}
              onRename={actions.renameTuningRun}
              onLoad={actions.loadTuningRun}
              onClear={actions.clearTuningRun}
              announce={announce}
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
        <ExportButton
          allowed={exportAllowed}
          running={state.exportRunning}
          onExport={onExport}
          announce={announce}
        />
      </footer>
    </aside>
  );
});
