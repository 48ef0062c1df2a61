/**
 * The one guard against a second export: decides which presses of the export
 * button start an export. A press counts only when no export is running, it was
 * made after the last export ended, and the button was shown enabled when it was
 * made. Times are the page's clock (`performance.now()`, the clock of
 * `event.timeStamp`).
 *
 * `running` is set at the press itself, so a second press in the same turn is
 * dropped before React has drawn the button disabled.
 *
 * The press time covers the rest. Workaround: the capture and the PDF writer
 * hold the page's thread for a while, and WebKitGTK queues the input made
 * meanwhile; the second press of a double click is dispatched after
 * the export, on the button enabled again, yet its `timeStamp` is still the
 * moment of the press. Remove the press-time checks (keep `running`) once the
 * export no longer holds the page's thread (capture and writer off the main
 * thread), so that such a press is dispatched while the export runs; the real
 * double-click end-to-end test in e2e/downloads.e2e.test.ts shows whether it is.
 */
export class ExportPressGuard {
  private running = false;
  /** Presses made before this do not count; infinite while the button is disabled. */
  private countsFrom = Number.NEGATIVE_INFINITY;

  /** The button has just been drawn enabled (`enabled` true) or disabled, at `at`. */
  buttonShown(enabled: boolean, at: number): void {
    this.countsFrom = enabled ? at : Number.POSITIVE_INFINITY;
  }

  /** Whether a press made at `pressedAt` starts an export; if it does, the export runs from now on. */
  tryStart(pressedAt: number): boolean {
    if (this.running || !(pressedAt >= this.countsFrom)) return false;
    this.running = true;
    return true;
  }

  /** The export started by `tryStart` has ended, at `at`, whether it succeeded or failed. */
  finished(at: number): void {
    this.running = false;
    if (this.countsFrom !== Number.POSITIVE_INFINITY) this.countsFrom = Math.max(this.countsFrom, at);
  }
}
