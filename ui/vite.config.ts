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
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
