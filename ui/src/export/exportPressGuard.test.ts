import { describe, expect, it } from 'vitest';
import { ExportPressGuard } from './exportPressGuard';

type Step = ['shown', boolean, number] | ['press', number] | ['finished', number];

/** Runs `steps` on a fresh guard; the answer of each press, in order. */
function presses(steps: Step[]): boolean[] {
  const guard = new ExportPressGuard();
  const answers: boolean[] = [];
  for (const step of steps) {
    if (step[0] === 'shown') guard.buttonShown(step[1], step[2]);
    else if (step[0] === 'press') answers.push(guard.tryStart(step[1]));
    else guard.finished(step[1]);
  }
  return answers;
}

describe('ExportPressGuard', () => {
  // Times in ms on the page's clock. An export drawn as usual: pressed at 100, the button
  // drawn disabled at 105, the export over at 2400, the button drawn enabled at 2500.
  it.each<[string, Step[], boolean[]]>([
    ['two presses in one turn start one export', [['shown', true, 0], ['press', 100], ['press', 100]], [true, false]],
    [
      'a press during the export does nothing, a press after it exports again',
      [['shown', true, 0], ['press', 100], ['shown', false, 105], ['press', 900], ['finished', 2400], ['shown', true, 2500], ['press', 2600]],
      [true, false, true],
    ],
    [
      'the second press of a double click, made during the export and dispatched after it, does nothing',
      [['shown', true, 0], ['press', 100], ['shown', false, 105], ['finished', 2400], ['shown', true, 2500], ['press', 220], ['press', 2600]],
      [true, false, true],
    ],
    [
      'a press made after the export but before the button was drawn enabled does nothing',
      [['shown', true, 0], ['press', 100], ['shown', false, 105], ['finished', 2400], ['press', 2450], ['shown', true, 2500], ['press', 2450]],
      [true, false, false],
    ],
    [
      'an export over before the button was drawn disabled still drops the presses made during it',
      [['shown', true, 0], ['press', 100], ['finished', 300], ['press', 250], ['press', 310]],
      [true, false, true],
    ],
    [
      'a press made while there was nothing to export does nothing, also when dispatched later',
      [['shown', false, 0], ['press', 50], ['shown', true, 100], ['press', 50], ['press', 150]],
      [false, false, true],
    ],
    [
      'an export that ends while the runs are cleared leaves the button closed until runs return',
      [['shown', true, 0], ['press', 100], ['shown', false, 105], ['finished', 400], ['press', 500], ['shown', true, 600], ['press', 650]],
      [true, false, true],
    ],
  ])('%s', (_, steps, expected) => {
    expect(presses(steps)).toEqual(expected);
  });
});
