import { defineConfig } from 'vitest/config';

// The web document in Debian's Chromium (headless, no X server needed): what only Chromium's
// engine shows, as WebView2 draws it on Windows.
export default defineConfig({
  cacheDir: new URL('../node_modules/.vite-chromium', import.meta.url).pathname,
  test: {
    root: new URL('.', import.meta.url).pathname,
    include: ['**/*.chromium.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    teardownTimeout: 30_000,
    reporters: ['default'],
  },
});
