// Runs the run-data benchmark with the web document's own TypeScript tool chain:
//   node bench/rundata/run.mjs [reader] [grid] [rename]
// Needs ui/node_modules (npm ci in ui/). Prints figures only; nothing is asserted.
import { spawnSync } from 'node:child_process';
import { importTs, requireFromUi } from '../runTs.mjs';

// Each timed run starts from a collected heap, so that one contender's garbage does not bill
// the next; that needs the collector exposed.
if (typeof globalThis.gc !== 'function') {
  const child = spawnSync(process.execPath, ['--expose-gc', ...process.argv.slice(1)], { stdio: 'inherit' });
  process.exit(child.status ?? 1);
}

const Papa = requireFromUi('papaparse');
const module = await importTs(new URL('./rundataBench.ts', import.meta.url));
module.main((text, config) => Papa.parse(text, config), process.argv.slice(2));
