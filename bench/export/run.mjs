// PDF export speed in the real program at its initial 1200 × 800 window:
//   DISPLAY=:N TORKVANE_BINARY=<automation build> node bench/export/run.mjs
// Needs ui/node_modules, WebKitWebDriver and an X server with a window manager.
// Prints figures beside their references; nothing is asserted.
import { importTs } from '../runTs.mjs';

await (await importTs(new URL('./exportBench.ts', import.meta.url))).main();
