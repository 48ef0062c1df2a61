// Chart speed in the real program, each figure next to the 16.7 ms frame budget:
//   DISPLAY=:N TORKVANE_BINARY=<automation build> node bench/chart/run.mjs
// Needs ui/node_modules, WebKitWebDriver and an X server with a window manager.
// Prints figures only; nothing is asserted.
import { importTs } from '../runTs.mjs';

await (await importTs(new URL('./chartBench.ts', import.meta.url))).main();
