// Memory and time of reading a large run file in the real program:
//   DISPLAY=:N TORKVANE_BINARY=<automation build> node bench/rundata/memory.mjs [megabytes] [one-line]
// Needs ui/node_modules, WebKitWebDriver and an X server with a window manager.
// Prints figures only; nothing is asserted.
import { importTs } from '../runTs.mjs';

await (await importTs(new URL('./memoryBench.ts', import.meta.url))).main(process.argv.slice(2));
