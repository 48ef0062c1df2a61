/**
 * Runs come in only through the file chooser. Left alone, the web view opens a
 * file or link dropped anywhere on the window in place of the workspace, and
 * every loaded run is gone. Text dragged into a field still lands there.
 * Returns the function that takes the guard away again.
 */
export function refuseDrops(target: Window): () => void {
  const refuse = (event: DragEvent) => {
    if (isTextIntoField(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'none';
  };
  const types = ['dragenter', 'dragover', 'drop'] as const;
  for (const type of types) target.addEventListener(type, refuse);
  return () => {
    for (const type of types) target.removeEventListener(type, refuse);
  };
}

function isTextIntoField(event: DragEvent): boolean {
  const carried = Array.from(event.dataTransfer?.types ?? []);
  const field = event.target instanceof Element && event.target.closest('input, textarea') !== null;
  return field && !carried.includes('Files') && !carried.includes('text/uri-list');
}
