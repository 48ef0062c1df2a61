// @vitest-environment jsdom
import { act, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { RunPoint } from '../rundata/runPoint';
import { BaseRunCard } from './BaseRunCard';

const points = (n: number): RunPoint[] => Array.from({ length: n }, (_, i) => ({ rpm: i * 100, torque: 1, power: 1 }));

/** The base-run card beside another control, as the sidebar has them. */
function Card({ run, announce }: { run: RunPoint[]; announce(text: string): void }) {
  return (
    <StrictMode>
      <BaseRunCard baseRun={run} onLoad={() => {}} onClear={() => {}} announce={announce} />
      <button type="button">elsewhere</button>
    </StrictMode>
  );
}

afterEach(() => {
  document.body.innerHTML = '';
});

describe('a run card swapping its upload zone and count row', () => {
  it.each<[string, string | null, string]>([
    ['hands focus from the upload zone to Löschen', 'CSV Datei laden', 'Löschen'],
    ['leaves focus where the user moved it while the file was read', 'elsewhere', 'elsewhere'],
    ['takes no focus when none was in the card', null, ''],
  ])('%s', (_name, focusedBefore, focusedAfter) => {
    const announce = vi.fn();
    const { rerender } = render(<Card run={[]} announce={announce} />);
    if (focusedBefore) act(() => screen.getByText(focusedBefore).closest('button')!.focus());
    rerender(<Card run={points(120)} announce={announce} />);
    const active = document.activeElement === document.body ? '' : (document.activeElement?.textContent ?? '');
    expect(active).toBe(focusedAfter);
    expect(announce.mock.calls).toEqual([['120 Datenpunkte geladen']]);
  });

  it('hands focus back to the upload zone on a clear, and says so', () => {
    const announce = vi.fn();
    const { rerender } = render(<Card run={points(3)} announce={announce} />);
    act(() => screen.getByText('Löschen').focus());
    rerender(<Card run={[]} announce={announce} />);
    expect(document.activeElement?.textContent).toBe('CSV Datei laden');
    expect(announce.mock.calls).toEqual([['Original Run (Basis) gelöscht']]);
  });
});
