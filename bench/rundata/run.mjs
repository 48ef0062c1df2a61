// Runs the run-data benchmark with the web document's own TypeScript tool chain:
//   node bench/rundata/run.mjs [reader] [grid] [rename]
// Needs ui/node_modules (npm ci in ui/). Prints figures only; nothing is asserted.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

// Each timed run starts from a collected heap, so that one contender's garbage does not bill
// the next; that needs the collector exposed.
if (typeof globalThis.gc !== 'function') {
  const child = spawnSync(process.execPath, ['--expose-gc', ...process.argv.slice(1)], { stdio: 'inherit' });
  process.exit(child.status ?? 1);
}

const ui = fileURLToPath(new URL('../../ui/', import.meta.url));
const fromUi = createRequire(`${ui}package.json`);
const vite = await import(pathToFileURL(fromUi.resolve('vite')).href);
const Papa = fromUi('papaparse');
const { module } = await vite.runnerImport(fileURLToPath(new URL('./rundataBench.ts', import.meta.url)), {
  configFile: false,
  root: ui,
  logLevel: 'error',
});
module.main((text, config) => Papa.parse(text, config), process.argv.slice(2));
