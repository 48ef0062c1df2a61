// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LINK_RELEASE_DELAY_MS, handOverDownload } from './handOverDownload';

describe('handOverDownload', () => {
  const clicks: { href: string; download: string }[] = [];
  const created: Blob[] = [];
  const revoked: string[] = [];

  beforeEach(() => {
    vi.useFakeTimers();
    // jsdom has no in-memory file URLs and does not follow links.
    URL.createObjectURL = (blob: Blob) => {
      created.push(blob);
      return `blob:test/${created.length}`;
    };
    URL.revokeObjectURL = (url: string) => void revoked.push(url);
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push({ href: this.href, download: this.download });
    });
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    clicks.length = 0;
    created.length = 0;
    revoked.length = 0;
  });

  it('clicks a download link on the next turn and releases its address 40 s later', () => {
    const bytes = new Uint8Array([0x25, 0x50, 0x44, 0x46]).buffer;
    handOverDownload(bytes, 'Red_Car Two_Dyno.pdf', 'application/pdf');

    expect(clicks).toEqual([]);
    expect(created).toHaveLength(1);
    expect(created[0].type).toBe('application/pdf');
    expect(created[0].size).toBe(4);

    vi.advanceTimersByTime(0);
    expect(clicks).toEqual([{ href: 'blob:test/1', download: 'Red_Car Two_Dyno.pdf' }]);

    vi.advanceTimersByTime(LINK_RELEASE_DELAY_MS - 1);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(['blob:test/1']);
    expect(LINK_RELEASE_DELAY_MS).toBe(40_000);
  });
});
