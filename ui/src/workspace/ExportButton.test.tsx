// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ExportButton } from './ExportButton';

/** A click that the user made at `timeStamp`, whenever it is dispatched. */
function clickMadeAt(button: HTMLElement, timeStamp: number): void {
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, detail: 1 });
  Object.defineProperty(event, 'timeStamp', { value: timeStamp });
  button.dispatchEvent(event);
}

afterEach(cleanup);

describe('ExportButton', () => {
  it('drops a click made while it was disabled that arrives once it is enabled again', () => {
    const onExport = vi.fn();
    const now = vi.spyOn(performance, 'now');
    now.mockReturnValue(1000);
    const { rerender } = render(<ExportButton allowed running={false} onExport={onExport} />);
    const button = screen.getByTestId('export-button');

    clickMadeAt(button, 1100);
    expect(onExport).toHaveBeenCalledTimes(1);

    // Busy from 1200 to 2500; the second press of the double click came at 1300.
    now.mockReturnValue(1200);
    rerender(<ExportButton allowed={false} running onExport={onExport} />);
    now.mockReturnValue(2500);
    rerender(<ExportButton allowed running={false} onExport={onExport} />);
    for (const madeAt of [1200, 1300, 2499]) clickMadeAt(button, madeAt);
    expect(onExport).toHaveBeenCalledTimes(1);

    // Before the spell (a clock that does not fit) and after it: real presses.
    clickMadeAt(button, 2500);
    clickMadeAt(button, 900);
    expect(onExport).toHaveBeenCalledTimes(3);
    now.mockRestore();
  });
});
