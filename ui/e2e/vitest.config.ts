import { defineConfig } from 'vitest/config';

// End-to-end and window tests of the real program: one file at a time, since
// every test drives real windows on the one X display.
export default defineConfig({
  // Keep Vitest's cache with the UI's packages, not in a node_modules folder of its own here.
  cacheDir: new URL('../node_modules/.vite-e2e', import.meta.url).pathname,
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['**/*.e2e.test.ts'],
    environment: 'node',
    fileParallelism: false,
    maxConcurrency: 1,
    testTimeout: 120_000,
    hookTimeout: 120_000,
    teardownTimeout: 30_000,
    reporters: ['default'],
  },
});
