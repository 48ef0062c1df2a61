import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { thirdPartyNotices } from './licensing/thirdPartyNotices.ts';
import licensePolicy from './licensing/licensePolicy.json' with { type: 'json' };

// The documents are served at the root of the shell's private origin, so every
// reference stays an absolute path.
export default defineConfig({
  plugins: [react(), thirdPartyNotices(licensePolicy)],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // Workaround: WebKitGTK (2.50) does not hand a module fetched for a
    // modulepreload link to the import() that asks for it; it fetches the chunk
    // again, so every lazily loaded file would come twice. Without preload links
    // the export imports the PDF writer and its support chunk side by side itself
    // (src/export/loadExportEngines.ts). Remove this line, and that side-by-side
    // import, once WebKitGTK reuses the preloaded module: the end-to-end test
    // "fetched each engine file once" in e2e/export.e2e.test.ts passes without it.
    modulePreload: false,
    // Vite's own list of the bundled packages: a second reading of the same build, which the
    // release checks compare with ours (.vite/third-party.json).
    license: { fileName: '.vite/license.json' },
  },
  test: {
    environment: 'node',
    include: ['src/**/*.test.{ts,tsx}', 'licensing/**/*.test.ts'],
  },
});
