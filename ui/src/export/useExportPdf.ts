import { useRef } from 'react';
import type { RefObject } from 'react';
import type { Workspace } from '../workspace/workspaceTypes';
import { exportPdf } from './exportPdf';

/**
 * The export button's press handler. It starts one export of the chart card in
 * `cardRef`, under the vehicle name of the moment of the press. A press while
 * export is not allowed does nothing; so does a second press before the
 * first export has finished. The guard is our own, so it does not depend on
 * when React re-renders the button as disabled.
 */
export function useExportPdf(workspace: Workspace, cardRef: RefObject<HTMLElement | null>): () => void {
  const busy = useRef(false);
  const { exportAllowed, state, actions } = workspace;
  return () => {
    const card = cardRef.current;
    if (busy.current || !exportAllowed || !card) return;
    busy.current = true;
    void exportPdf({ card, vehicleName: state.vehicleName, setExportRunning: actions.setExportRunning }).finally(
      () => {
        busy.current = false;
      },
    );
  };
}
