// PDF export speed in the real program at its initial 1200 × 800 window:
//   DISPLAY=:N TORKVANE_BINARY=<automation build> node bench/export/run.mjs
// Needs ui/node_modules, WebKitWebDriver and an X server with a window manager.
// Prints figures beside their references; nothing is asserted.
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ui = fileURLToPath(new URL('../../ui/', import.meta.url));
const fromUi = createRequire(`${ui}package.json`);
const vite = await import(pathToFileURL(fromUi.resolve('vite')).href);
const { module } = await vite.runnerImport(fileURLToPath(new URL('./exportBench.ts', import.meta.url)), {
  configFile: false,
  root: ui,
  logLevel: 'error',
});
await module.main();
