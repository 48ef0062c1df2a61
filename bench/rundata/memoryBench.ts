// Memory and time of reading a 100 MB run file in the real program: the peak growth of the
// program's whole process tree (PSS summed from /proc/<pid>/smaps_rollup, sampled while it
// reads), printed beside the file's size.
//   DISPLAY=:N TORKVANE_BINARY=<automation build> node bench/rundata/memory.mjs [megabytes] [one-line]
import { createWriteStream, mkdtempSync, readdirSync, readFileSync, readlinkSync, realpathSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { acceptAlert, chooseFile, startProgram } from '../../ui/e2e/harness';
import { verdict } from '../verdict';

const SAMPLE_MS = 50;
const TARGET_FACTOR = 6;

/** Deterministic pseudo-random numbers in [0, 1). */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

/** The same dyno log as the throughput part, written until it holds `bytes`. */
async function writeRunFile(path: string, bytes: number): Promise<number> {
  const out = createWriteStream(path);
  const next = random(7);
  let written = 0;
  let rows = 0;
  const write = (s: string) =>
    new Promise<void>((resolve) => {
      written += s.length;
      if (out.write(s)) resolve();
      else out.once('drain', resolve);
    });
  await write('Time (s),Engine Speed (RPM),Torque (Nm),Power (PS),Boost (bar)');
  // Speed rises from 1000 to 7000 rpm over a file of about 37 bytes a row.
  const expected = bytes / 37;
  while (written < bytes) {
    let chunk = '';
    for (let i = 0; i < 10_000; i++, rows++) {
      const rpm = 1000 + (6000 * rows) / expected + next() * 2;
      const torque = 250 + 150 * Math.sin(rpm / 2500) + next();
      const power = (torque * rpm) / 7023.5;
      chunk += `\r\n${(rows / 1000).toFixed(3)},${rpm.toFixed(2)},${torque.toFixed(2)},${power.toFixed(2)},${(1 + next()).toFixed(3)}`;
    }
    await write(chunk);
  }
  await new Promise<void>((resolve) => out.end(resolve));
  return rows;
}

/** A file of one line: a header of `bytes` worth of numbered columns and no data row. */
async function writeOneLineFile(path: string, bytes: number): Promise<number> {
  const out = createWriteStream(path);
  let written = 0;
  let columns = 0;
  out.write('RPM,Torque,Power');
  while (written < bytes) {
    let chunk = '';
    for (let i = 0; i < 100_000; i++, columns++) chunk += `,${columns % 10_000}`;
    written += chunk.length;
    if (!out.write(chunk)) await new Promise<void>((resolve) => out.once('drain', () => resolve()));
  }
  await new Promise<void>((resolve) => out.end(resolve));
  return columns;
}

/** PIDs of every process, with their parents. */
function processTable(): Map<number, number> {
  const parents = new Map<number, number>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The name in parentheses may hold blanks; the parent is the second field after it.
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch {
      // gone meanwhile
    }
  }
  return parents;
}

/** The program started with HOME `home`: the process running `binary` with that HOME. */
function findProgram(binary: string, home: string): number {
  for (const pid of processTable().keys()) {
    try {
      if (readlinkSync(`/proc/${pid}/exe`) !== binary) continue;
      if (readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`HOME=${home}`)) return pid;
    } catch {
      // not ours, or gone
    }
  }
  throw new Error('the program process was not found');
}

/** `root` and all its descendants (the web processes are children). */
function processTree(root: number): Set<number> {
  const parents = processTable();
  const tree = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, ppid] of parents) {
      if (!tree.has(pid) && tree.has(ppid)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return tree;
}

/** Processor seconds used so far by `root` and its descendants. */
function treeCpuSeconds(root: number): number {
  let ticks = 0;
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // gone meanwhile
    }
  }
  // USER_HZ is 100 on Linux.
  return ticks / 100;
}

/** Sum of PSS in kB over `root` and all its descendants. */
function treePss(root: number): number {
  let kb = 0;
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      kb += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return kb;
}

export async function main(args: string[]): Promise<void> {
  const binary = process.env.TORKVANE_BINARY;
  if (!binary || !process.env.DISPLAY) {
    console.log('\nRun file memory: skipped (needs DISPLAY and TORKVANE_BINARY, an automation build)');
    return;
  }
  const megabytes = Number(args[0] ?? 100);
  const oneLine = args[1] === 'one-line';
  const dir = mkdtempSync(join(tmpdir(), 'torkvane-memory-bench-'));
  const program = await startProgram({ env: { WEBKIT_DISABLE_DMABUF_RENDERER: '1' } });
  try {
    const path = join(dir, 'big-run.csv');
    const rows = oneLine ? 1 : await writeRunFile(path, megabytes * 1e6);
    if (oneLine) await writeOneLineFile(path, megabytes * 1e6);
    const fileKb = statSync(path).size / 1024;
    const pid = findProgram(realpathSync(binary), program.home);

    // Settle, then take the quietest of a few samples as the baseline.
    await program.browser.pause(1500);
    const before: number[] = [];
    for (let i = 0; i < 5; i++) {
      before.push(treePss(pid));
      await program.browser.pause(200);
    }
    const baseline = Math.min(...before);

    // A timer in the page notes the longest gap between its turns: how long the window froze.
    await program.browser.execute(() => {
      const w = window as unknown as { longestStall: number };
      w.longestStall = 0;
      let last = performance.now();
      const tick = () => {
        const now = performance.now();
        w.longestStall = Math.max(w.longestStall, now - last);
        last = now;
        setTimeout(tick, 10);
      };
      setTimeout(tick, 10);
    });
    let peak = baseline;
    const sampler = setInterval(() => (peak = Math.max(peak, treePss(pid))), SAMPLE_MS);
    const cpuBefore = treeCpuSeconds(pid);
    const start = performance.now();
    await chooseFile(program.browser, '[data-testid="base-upload-input"]', path);
    // One line holds no data row: the format message is the end of the read.
    if (oneLine) await acceptAlert(program.browser, 600_000);
    else await program.browser.$('[data-testid="base-count-row"]').waitForExist({ timeout: 600_000, interval: 100 });
    const readSeconds = (performance.now() - start) / 1000;
    // The chart draws after the run arrives; keep sampling through it.
    await program.browser.pause(3000);
    clearInterval(sampler);
    const after = treePss(pid);
    const cpuSeconds = treeCpuSeconds(pid) - cpuBefore;
    const stall = await program.browser.execute(() => (window as unknown as { longestStall: number }).longestStall);

    const mb = (kb: number) => `${(kb / 1024).toFixed(0).padStart(7)} MiB`;
    console.log(`\nRun file memory in the real program: ${oneLine ? 'one line, no data row' : `${rows.toLocaleString('en')} rows`}`);
    console.log(`file size                          ${mb(fileKb)}`);
    console.log(`process tree before the read       ${mb(baseline)}`);
    console.log(`peak growth while reading          ${mb(peak - baseline)}   ${((peak - baseline) / fileKb).toFixed(1).padStart(5)} x the file   (target <= ${TARGET_FACTOR} x)   ${verdict(baseline > 0 ? (peak - baseline) / fileKb : undefined, (f) => f <= TARGET_FACTOR)}`);
    console.log(`growth 3 s after the run showed    ${mb(after - baseline)}   ${((after - baseline) / fileKb).toFixed(1).padStart(5)} x the file`);
    console.log(`choose file -> ${oneLine ? 'message shown     ' : 'run shown         '} ${readSeconds.toFixed(1).padStart(7)} s`);
    console.log(`longest freeze of the page         ${(stall / 1000).toFixed(1).padStart(7)} s`);
    console.log(`processor time of the tree         ${cpuSeconds.toFixed(1).padStart(7)} s   (until 3 s after the run showed)`);
  } finally {
    await program.close();
    rmSync(dir, { recursive: true, force: true });
  }
}
