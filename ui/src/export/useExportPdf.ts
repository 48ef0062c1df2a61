import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { RefObject } from 'react';
import type { Workspace } from '../workspace/workspaceTypes';
import { ExportPressGuard } from './exportPressGuard';
import { exportPdf } from './exportPdf';

/**
 * The export button's press handler, called with the time and the click count of the press
 * (see `ExportPress`). It starts one export of the chart card in `cardRef`, under the vehicle
 * name of the moment of the press, when the guard lets the press count. The export running flag of the workspace only shows
 * the export on the button; which press starts one is decided here alone.
 */
export function useExportPdf(
  workspace: Workspace,
  cardRef: RefObject<HTMLElement | null>,
): (madeAt: number, clickCount: number) => void {
  const [guard] = useState(() => new ExportPressGuard());
  const { exportAllowed, state, actions } = workspace;
  // Runs in the commit that draws the button enabled or disabled.
  useLayoutEffect(() => guard.buttonShown(exportAllowed, performance.now()), [guard, exportAllowed]);
  // The handler stays the same function, so the sidebar need not render again for it; a press
  // reads the vehicle name of the last commit, the one on screen at the press.
  const latest = useRef({ vehicleName: state.vehicleName, setExportRunning: actions.setExportRunning });
  useLayoutEffect(() => {
    latest.current = { vehicleName: state.vehicleName, setExportRunning: actions.setExportRunning };
  });
  // Every input event tells the guard how far input time stamps run ahead of the page's clock.
  useEffect(() => {
    const seen = (event: Event) => guard.inputSeen(event.timeStamp, performance.now());
    const types = ['pointermove', 'pointerdown', 'keydown'];
    for (const type of types) window.addEventListener(type, seen, { capture: true, passive: true });
    return () => {
      for (const type of types) window.removeEventListener(type, seen, { capture: true });
    };
  }, [guard]);
  return useCallback(
    (madeAt, clickCount) => {
      const card = cardRef.current;
      if (!card || !guard.tryStart({ madeAt, clickCount, dispatchedAt: performance.now() })) return;
      const { vehicleName, setExportRunning } = latest.current;
      void exportPdf({ card, vehicleName, setExportRunning }).finally(() => guard.finished(performance.now()));
    },
    [guard, cardRef],
  );
}
