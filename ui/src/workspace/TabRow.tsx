import type { Tab } from './workspaceTypes';

const TABS: { tab: Tab; label: string }[] = [
  { tab: 'dataRuns', label: 'Data Runs' },
  { tab: 'settings', label: 'Settings' },
];

/** The one panel both tabs show their content in. */
export const TAB_PANEL_ID = 'sidebar-tab-panel';

export function tabId(tab: Tab): string {
  return `sidebar-tab-${tab}`;
}

export interface TabRowProps {
  activeTab: Tab;
  onSelect(tab: Tab): void;
}

export function TabRow({ activeTab, onSelect }: TabRowProps) {
  return (
    <div className="sidebar__tabs" role="tablist" data-testid="tab-row">
      {TABS.map(({ tab, label }) => {
        const active = tab === activeTab;
        return (
          <button
            key={tab}
            type="button"
            id={tabId(tab)}
            role="tab"
            aria-selected={active}
            aria-controls={TAB_PANEL_ID}
            lang="en"
            className={active ? 'tab tab--active' : 'tab'}
            data-testid={`tab-${tab}`}
            onClick={() => onSelect(tab)}
          >
            {label}
          </button>
        );
      })}
    </div>
  );
}
