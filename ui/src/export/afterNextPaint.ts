/** Longest wait for a frame; a hidden window may get no frames at all. */
const FRAME_WAIT_LIMIT_MS = 100;

/**
 * Resolves once the page has had a chance to paint: after the next animation
 * frame, or after a short limit when frames are not coming.
 */
export function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    const limit = setTimeout(resolve, FRAME_WAIT_LIMIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(limit);
        resolve();
      }, 0),
    );
  });
}
