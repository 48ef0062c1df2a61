/** A press of the export button, as its click event tells it. */
export interface ExportPress {
  /** When the press was made (`event.timeStamp`), which may be well before it is dispatched. */
  madeAt: number;
  /** When it is dispatched (`performance.now()` in its handler). */
  dispatchedAt: number;
  /**
   * The click count (`event.detail`): 1 for a single click, 2 and more for the later clicks of
   * a double or triple click, 0 for a press by keyboard (Enter or Space) or from a script.
   */
  clickCount: number;
}

/**
 * The one guard against a second export: decides which presses of the export
 * button start an export. A press counts only when no export is running, it is
 * no later click of a double click, it was made after the last export ended, and
 * the button was shown enabled when it was made. Times are the page's clock
 * (`performance.now()`), but for input events' time stamps.
 *
 * `running` is set at the press itself, so a second press in the same turn is
 * dropped before React has drawn the button disabled.
 *
 * The desktop decides which clicks make one double click (GTK's
 * gtk-double-click-time, Windows' double-click time) and says so in the click
 * count, whenever the click is dispatched: the second click of a double click
 * is never a press of its own. The click count alone decides this; the press
 * time cannot, since the capture and the PDF writer hold the page's thread and
 * WebKitGTK queues the clicks made meanwhile, to dispatch them after the export.
 *
 * The press time keeps the rest: a press made while the button was shown
 * disabled, or before the last export ended, does nothing when it is
 * dispatched late on the button enabled again.
 *
 * Input events' `timeStamp` and `performance.now()` are not one clock in
 * WebKitGTK: the time stamps run ahead by an amount fixed when the page starts,
 * a few ms on an idle machine and over a second on a busy one. An event is
 * dispatched no earlier than it was made, so the largest lead of a time stamp
 * over the page's clock at dispatch (`inputSeen`) is the lead, to within the
 * quickest dispatch seen; press times are taken back by it before they are
 * compared.
 */
export class ExportPressGuard {
  private running = false;
  /** Presses made before this do not count; infinite while the button is disabled. */
  private countsFrom = Number.NEGATIVE_INFINITY;
  /** How far input time stamps run ahead of the page's clock, at the least. */
  private inputLead = Number.NEGATIVE_INFINITY;

  /** An input event stamped `timeStamp` is being dispatched, at `at`. */
  inputSeen(timeStamp: number, at: number): void {
    this.inputLead = Math.max(this.inputLead, timeStamp - at);
  }

  /** The button has just been drawn enabled (`enabled` true) or disabled, at `at`. */
  buttonShown(enabled: boolean, at: number): void {
    this.countsFrom = enabled ? at : Number.POSITIVE_INFINITY;
  }

  /** Whether `press` starts an export; if it does, the export runs from now on. */
  tryStart(press: ExportPress): boolean {
    this.inputSeen(press.madeAt, press.dispatchedAt);
    const madeAt = press.madeAt - this.inputLead;
    if (this.running || press.clickCount > 1 || !(madeAt >= this.countsFrom)) return false;
    this.running = true;
    return true;
  }

  /** The export started by `tryStart` has ended, at `at`, whether it succeeded or failed. */
  finished(at: number): void {
    this.running = false;
    if (this.countsFrom !== Number.POSITIVE_INFINITY) this.countsFrom = Math.max(this.countsFrom, at);
  }
}
