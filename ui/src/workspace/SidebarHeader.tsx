import { Activity } from 'lucide-react';

export function SidebarHeader() {
  return (
    <header className="sidebar__header" data-testid="sidebar-header">
      <div className="logo-tile">
        <Activity size={20} strokeWidth={2} aria-hidden />
      </div>
      <div>
        <div className="logo-word">
          TORK<span className="logo-word__accent">VANE</span>
        </div>
        <div className="logo-subtitle" lang="en">
          Pro Desktop
        </div>
      </div>
    </header>
  );
}
