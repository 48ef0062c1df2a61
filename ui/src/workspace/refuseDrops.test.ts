// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { refuseDrops } from './refuseDrops';

/** A drag event of `type` carrying `types`, dispatched on `target`; whether the page cancelled it. */
function drag(target: Element, type: string, types: string[]): { cancelled: boolean; dropEffect: string } {
  const dataTransfer = { types, dropEffect: 'copy' };
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'dataTransfer', { value: dataTransfer });
  target.dispatchEvent(event);
  return { cancelled: event.defaultPrevented, dropEffect: dataTransfer.dropEffect };
}

describe('dropping on the window', () => {
  let release = () => {};
  afterEach(() => {
    release();
    document.body.innerHTML = '';
  });

  it.each([
    // [where, carried types, refused]
    ['the chart panel', ['Files'], true],
    ['the chart panel', ['text/uri-list', 'text/plain'], true],
    ['the chart panel', ['text/plain'], true],
    ['a field', ['Files'], true],
    ['a field', ['text/uri-list'], true],
    ['a field', ['text/plain'], false],
  ])('over %s carrying %j: refused %s', (where, types, refused) => {
    document.body.innerHTML = '<main><div class="card"></div><input id="name" type="text"></main>';
    release = refuseDrops(window);
    const target = document.querySelector(where === 'a field' ? '#name' : '.card')!;
    for (const type of ['dragenter', 'dragover', 'drop']) {
      expect(drag(target, type, types)).toEqual(refused ? { cancelled: true, dropEffect: 'none' } : { cancelled: false, dropEffect: 'copy' });
    }
  });

  it('lets drops through again once released', () => {
    document.body.innerHTML = '<div class="card"></div>';
    refuseDrops(window)();
    expect(drag(document.querySelector('.card')!, 'drop', ['Files']).cancelled).toBe(false);
  });
});
