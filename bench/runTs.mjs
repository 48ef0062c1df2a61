// Loads a benchmark written in TypeScript through the web document's own Vite,
// so benchmarks share the document's modules without a build step.
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ui = fileURLToPath(new URL('../ui/', import.meta.url));

/** `require` as seen from ui/, for packages the benchmark itself needs. */
export const requireFromUi = createRequire(`${ui}package.json`);

/** The module at `url` (a .ts file), run through Vite. */
export async function importTs(url) {
  const vite = await import(pathToFileURL(requireFromUi.resolve('vite')).href);
  const { module } = await vite.runnerImport(fileURLToPath(url), { configFile: false, root: ui, logLevel: 'error' });
  return module;
}
