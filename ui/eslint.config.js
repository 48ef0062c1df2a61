import js from '@eslint/js';
import importPlugin from 'eslint-plugin-import';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// Subsystems import one way: rundata <- chart <- workspace <- export.
const layers = [
  {
    target: './src/rundata',
    from: ['./src/chart', './src/workspace', './src/export'],
    message: 'rundata is pure run logic.',
  },
  {
    target: './src/chart',
    from: ['./src/workspace', './src/export'],
    message: 'the chart draws plain series; it knows no workspace records.',
  },
  { target: './src/workspace', from: './src/export', message: 'export builds on workspace, not the reverse.' },
];
// Product code never reaches into the test support; tests may.
const productOnly = [{ target: './src', from: './test-support', message: 'test support is for tests only.' }];

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { import: importPlugin },
    settings: {
      // The import rules read imported files themselves: TypeScript needs its own parser there.
      'import/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js', '.mjs'] } },
    },
    rules: {
      'import/no-cycle': 'error',
      'import/no-restricted-paths': ['error', { zones: layers }],
    },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/**/*.test.{ts,tsx}'],
    rules: { 'import/no-restricted-paths': ['error', { zones: [...layers, ...productOnly] }] },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    ...reactHooks.configs.flat['recommended-latest'],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['e2e/**/*.ts', 'test-support/**/*.ts', '*.config.{ts,js}'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
);
