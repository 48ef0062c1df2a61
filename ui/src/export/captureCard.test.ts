// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type DomToImage from 'dom-to-image-more';
import { captureCard } from './captureCard';

describe('captureCard', () => {
  // The mark gives the card its ordinary look while the renderer copies its styles; it must not
  // stay behind, whether the renderer succeeds or fails.
  it.each([
    ['succeeds', () => Promise.resolve('data:image/svg+xml,')],
    ['fails', () => Promise.reject(new Error('renderer failed'))],
  ])('marks the card only while the renderer copies it (renderer %s)', async (_, outcome) => {
    const card = document.createElement('div');
    document.body.append(card);
    let markedWhileCopied = false;
    const domToImage = {
      toSvg: (node: HTMLElement) => {
        markedWhileCopied = node.hasAttribute('data-capturing');
        return outcome();
      },
    } as unknown as typeof DomToImage;
    // jsdom decodes no pictures: the capture fails after the copy either way.
    await expect(captureCard(domToImage, card)).rejects.toThrow();
    expect(markedWhileCopied).toBe(true);
    expect(card.hasAttribute('data-capturing')).toBe(false);
    card.remove();
  });
});
