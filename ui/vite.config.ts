import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The documents are served at the root of the shell's private origin, so every
// reference stays an absolute path.
export default defineConfig({
  plugins: [react()],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // No preload links for lazily imported chunks: WebKit fetches a chunk again
    // when a preload link and the import() ask for it, so every file would come
    // twice. The export imports the PDF writer and its support chunk side by
    // side itself.
    modulePreload: false,
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
