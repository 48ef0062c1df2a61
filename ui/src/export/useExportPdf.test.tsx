// @vitest-environment jsdom
import { cleanup, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ExportButton } from '../workspace/ExportButton';
import type { Workspace } from '../workspace/workspaceTypes';
import { useExportPdf } from './useExportPdf';

const started: string[] = [];
let finish: () => void = () => {};

vi.mock('./exportPdf', () => ({
  exportPdf: ({ vehicleName }: { vehicleName: string }) => {
    started.push(vehicleName);
    return new Promise<void>((resolve) => {
      finish = resolve;
    });
  },
}));

function workspace(exportAllowed: boolean, vehicleName = 'Mein Fahrzeug'): Workspace {
  return {
    state: { vehicleName } as Workspace['state'],
    actions: { setExportRunning: () => {} } as unknown as Workspace['actions'],
    exportAllowed,
    loadedTuningRuns: [],
  };
}

/** The export button wired to the export, as the app wires them. */
function Wired({ allowed }: { allowed: boolean }) {
  const onExport = useExportPdf(workspace(allowed), { current: document.body });
  return <ExportButton allowed={allowed} running={!allowed} onExport={onExport} announce={() => {}} />;
}

/** A click that the user made at `timeStamp`, whenever it is dispatched; `detail` is its click count. */
function clickMadeAt(button: HTMLElement, timeStamp: number, detail = 1): void {
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, detail });
  Object.defineProperty(event, 'timeStamp', { value: timeStamp });
  button.dispatchEvent(event);
}

/** Lets the export's end reach the guard. */
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  started.length = 0;
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('useExportPdf', () => {
  it('starts one export for presses within one turn, and another once it has finished', async () => {
    const cardRef = { current: document.createElement('div') };
    const { result, rerender } = renderHook(({ ws }) => useExportPdf(ws, cardRef), {
      initialProps: { ws: workspace(true) },
    });
    const now = performance.now();
    result.current(now, 1);
    result.current(now, 1);
    expect(started).toEqual(['Mein Fahrzeug']);

    finish();
    await settle();
    rerender({ ws: workspace(true, 'Red Car') });
    result.current(performance.now(), 0);
    expect(started).toEqual(['Mein Fahrzeug', 'Red Car']);
  });

  it('does nothing while export is not allowed', () => {
    const { result } = renderHook(() => useExportPdf(workspace(false), { current: document.createElement('div') }));
    result.current(performance.now(), 1);
    expect(started).toEqual([]);
  });

  it('drops a click made during an export that arrives once the button is enabled again, and a double click\'s second', async () => {
    const now = vi.spyOn(performance, 'now');
    now.mockReturnValue(1000);
    const { rerender } = render(<Wired allowed />);
    const button = screen.getByTestId('export-button');

    now.mockReturnValue(1100);
    clickMadeAt(button, 1100);
    expect(started).toHaveLength(1);

    // Busy from 1200; the export ends at 2400 and the button is enabled at 2500. The second
    // press of the double click was made at 1300.
    now.mockReturnValue(1200);
    rerender(<Wired allowed={false} />);
    now.mockReturnValue(2400);
    finish();
    await settle();
    now.mockReturnValue(2500);
    rerender(<Wired allowed />);
    for (const madeAt of [1100, 1300, 2499]) clickMadeAt(button, madeAt);
    // The second click of a double click made after the export does nothing either.
    clickMadeAt(button, 2600, 2);
    expect(started).toHaveLength(1);

    clickMadeAt(button, 2600);
    expect(started).toHaveLength(2);
  });
});
