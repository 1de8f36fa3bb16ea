import { defineConfig } from 'vite';

// The host embeds dist/ and serves it from mirl://, so every asset path is
// absolute from the root and there is one main script and one style sheet.
export default defineConfig({
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    modulePreload: false,
    cssCodeSplit: false,
  },
});
