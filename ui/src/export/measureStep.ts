/**
 * Runs `step` and records its duration as a User Timing measure named `name`
 * (for a promise, once it settles). Profilers and benchmarks read these.
 */
export function measureStep<T>(name: string, step: () => T): T {
  const start = performance.now();
  const result = step();
  if (result instanceof Promise) {
    return result.finally(() => performance.measure(name, { start })) as T;
  }
  performance.measure(name, { start });
  return result;
}
