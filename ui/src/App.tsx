import { useEffect, useRef } from 'react';
import { useExportPdf } from './export/useExportPdf';
import { LiveAnnouncement, useAnnouncement } from './workspace/announcement';
import { ChartPanel } from './workspace/ChartPanel';
import { refuseDrops } from './workspace/refuseDrops';
import { Sidebar } from './workspace/Sidebar';
import { useWorkspace } from './workspace/useWorkspace';

// Composition root: wires the workspace screen to the report export.
export function App() {
  const workspace = useWorkspace();
  // The chart card is what the report captures.
  const chartCardRef = useRef<HTMLDivElement>(null);
  const onExport = useExportPdf(workspace, chartCardRef);
  useEffect(() => refuseDrops(window), []);
  const [announcement, announce] = useAnnouncement();

  return (
    <div className="workspace" lang="de">
      <Sidebar workspace={workspace} onExport={onExport} announce={announce} />
      <ChartPanel workspace={workspace} cardRef={chartCardRef} />
      <LiveAnnouncement announcement={announcement} />
    </div>
  );
}
