// Chart speed in the real program, each figure next to the 16.7 ms frame budget:
//   DISPLAY=:N TORKVANE_BINARY=<automation build> node bench/chart/run.mjs
// Needs ui/node_modules, WebKitWebDriver and an X server with a window manager.
// Prints figures only; nothing is asserted.
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ui = fileURLToPath(new URL('../../ui/', import.meta.url));
const fromUi = createRequire(`${ui}package.json`);
const vite = await import(pathToFileURL(fromUi.resolve('vite')).href);
const { module } = await vite.runnerImport(fileURLToPath(new URL('./chartBench.ts', import.meta.url)), {
  configFile: false,
  root: ui,
  logLevel: 'error',
});
await module.main();
