/** How long the link to the in-memory file stays valid after the hand-over. */
export const LINK_RELEASE_DELAY_MS = 40_000;

/**
 * Hands `bytes` to the web view's standard download handling as a file named
 * `fileName`, through a link to an in-memory file. Returns at once: the click
 * follows on the next turn of the event loop.
 */
export function handOverDownload(bytes: ArrayBuffer, fileName: string, mediaType: string): void {
  const url = URL.createObjectURL(new Blob([bytes], { type: mediaType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  setTimeout(() => link.click(), 0);
  setTimeout(() => URL.revokeObjectURL(url), LINK_RELEASE_DELAY_MS);
}
