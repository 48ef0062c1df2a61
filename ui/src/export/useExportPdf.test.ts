// @vitest-environment jsdom
import { renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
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

describe('useExportPdf', () => {
  it('starts one export for presses within one turn, and another once it has finished', async () => {
    started.length = 0;
    const cardRef = { current: document.createElement('div') };
    const { result, rerender } = renderHook(({ ws }) => useExportPdf(ws, cardRef), {
      initialProps: { ws: workspace(true) },
    });
    result.current();
    result.current();
    expect(started).toEqual(['Mein Fahrzeug']);

    finish();
    await Promise.resolve();
    await Promise.resolve();
    rerender({ ws: workspace(true, 'Red Car') });
    result.current();
    expect(started).toEqual(['Mein Fahrzeug', 'Red Car']);
  });

  it('does nothing while export is not allowed', () => {
    started.length = 0;
    const { result } = renderHook(() => useExportPdf(workspace(false), { current: document.createElement('div') }));
    result.current();
    expect(started).toEqual([]);
  });
});
