// The program's processes as the tests see them from outside: its process tree, the web
// process in it, and a wrapper that records the program's exit status.

import { chmodSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/**
 * Put into the environment of everything a test starts (see `isolatedEnv`), so that a test picks
 * out its own program among every copy on the machine: another suite's, run at the same time from
 * a build of the same path, or the user's own.
 */
export const RUN_MARK = { name: 'TORKVANE_E2E_RUN', value: String(process.pid) } as const;

/**
 * The live processes running `binary` whose environment holds `entry` ("NAME=value"); by default
 * those this test run started.
 */
export function processesOf(binary: string, entry = `${RUN_MARK.name}=${RUN_MARK.value}`): number[] {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .filter((name) => {
      try {
        return (
          readlinkSync(`/proc/${name}/exe`) === binary &&
          !readFileSync(`/proc/${name}/stat`, 'utf8').includes(') Z ') &&
          readFileSync(`/proc/${name}/environ`, 'utf8').split('\0').includes(entry)
        );
      } catch {
        return false; // gone, or not ours to read
      }
    })
    .map(Number);
}

/** `root` and every process below it (in WebKit's sandbox, bubblewrap stands between). */
export function processTree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(name)]);
    } catch {
      // the process is gone
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) tree.push(...(children.get(tree[i]) ?? []));
  return tree;
}

/** A live WebKitWebProcess (a killed one not yet reaped does not count). */
export function isWebProcess(pid: number): boolean {
  try {
    if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) return false;
    return !readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z ');
  } catch {
    return false;
  }
}

/**
 * Writes into `dir` a wrapper that runs $TORKVANE_REAL_BINARY and then writes its exit status
 * to $TORKVANE_STATUS_FILE, for tests that start the program through WebKitWebDriver.
 */
export function statusWrapper(dir: string): string {
  const wrapper = join(dir, 'torkvane-with-status');
  writeFileSync(wrapper, '#!/bin/sh\n"$TORKVANE_REAL_BINARY" "$@"\necho $? > "$TORKVANE_STATUS_FILE"\n');
  chmodSync(wrapper, 0o755);
  return wrapper;
}
