import { describe, expect, it } from 'vitest';
import { ExportPressGuard } from './exportPressGuard';

/**
 * A press is stamped with a time and a click count (1 a single click, 2 a double click's
 * second, 0 a key), and dispatched then or at a later time; an input event is stamped with a
 * time and dispatched at another.
 */
type Step =
  | ['shown', boolean, number]
  | ['press', number, number, number?]
  | ['input', number, number]
  | ['finished', number];

/** Runs `steps` on a fresh guard; the answer of each press, in order. */
function presses(steps: Step[]): boolean[] {
  const guard = new ExportPressGuard();
  const answers: boolean[] = [];
  for (const step of steps) {
    if (step[0] === 'shown') guard.buttonShown(step[1], step[2]);
    else if (step[0] === 'press') answers.push(guard.tryStart({ madeAt: step[1], clickCount: step[2], dispatchedAt: step[3] ?? step[1] }));
    else if (step[0] === 'input') guard.inputSeen(step[1], step[2]);
    else guard.finished(step[1]);
  }
  return answers;
}

describe('ExportPressGuard', () => {
  // Times in ms on the page's clock. An export drawn as usual: pressed at 100, the button
  // drawn disabled at 105, the export over at 2400, the button drawn enabled at 2500.
  it.each<[string, Step[], boolean[]]>([
    ['two presses in one turn start one export', [['shown', true, 0], ['press', 100, 1], ['press', 100, 1]], [true, false]],
    [
      'the later clicks of a double or triple click do nothing, even after a short export',
      [['shown', true, 0], ['press', 100, 1], ['shown', false, 105], ['finished', 150], ['shown', true, 160], ['press', 220, 2], ['press', 340, 3]],
      [true, false, false],
    ],
    [
      'the second click of a double click, dispatched after the export, does nothing',
      [['shown', true, 0], ['press', 100, 1], ['shown', false, 105], ['finished', 2400], ['shown', true, 2500], ['press', 220, 2, 2510], ['press', 2600, 1]],
      [true, false, true],
    ],
    [
      'a press during the export does nothing, also when dispatched after it',
      [['shown', true, 0], ['press', 100, 1], ['shown', false, 105], ['press', 900, 1], ['finished', 2400], ['shown', true, 2500], ['press', 1300, 1, 2510]],
      [true, false, false],
    ],
    [
      // Time stamps 1000 ms ahead of the page's clock, as WebKitGTK gives them on a busy machine.
      'a press during the export does nothing when dispatched after it, with time stamps ahead of the page',
      [['input', 1050, 50], ['shown', true, 0], ['press', 1100, 1, 100], ['shown', false, 105], ['finished', 2400], ['shown', true, 2500], ['press', 3000, 1, 2510], ['press', 3700, 1, 2700]],
      [true, false, true],
    ],
    [
      'an export over before the button was drawn disabled still drops the presses made during it',
      [['shown', true, 0], ['press', 100, 1], ['finished', 300], ['press', 250, 1], ['press', 310, 1]],
      [true, false, true],
    ],
    [
      'a press made while the button was shown disabled does nothing, also when dispatched later',
      [['shown', false, 0], ['press', 50, 1], ['shown', true, 100], ['press', 50, 1, 110], ['press', 50, 0, 110], ['press', 150, 1]],
      [false, false, false, true],
    ],
    [
      'a press made after the export but before the button was drawn enabled does nothing',
      [['shown', true, 0], ['press', 100, 1], ['shown', false, 105], ['finished', 2400], ['press', 2450, 1], ['shown', true, 2500], ['press', 2450, 1, 2510]],
      [true, false, false],
    ],
    [
      'a press by keyboard exports, once per export',
      [['shown', true, 0], ['press', 100, 0], ['shown', false, 105], ['press', 900, 0], ['finished', 2400], ['shown', true, 2500], ['press', 2600, 0]],
      [true, false, true],
    ],
    [
      'two single clicks further apart than a double click, the second after the export, export twice',
      [['shown', true, 0], ['press', 100, 1], ['shown', false, 105], ['finished', 450], ['shown', true, 460], ['press', 700, 1]],
      [true, true],
    ],
    [
      'an export that ends while the runs are cleared leaves the button closed until runs return',
      [['shown', true, 0], ['press', 100, 1], ['shown', false, 105], ['finished', 400], ['press', 500, 1], ['shown', true, 600], ['press', 650, 1]],
      [true, false, true],
    ],
  ])('%s', (_, steps, expected) => {
    expect(presses(steps)).toEqual(expected);
  });
});
