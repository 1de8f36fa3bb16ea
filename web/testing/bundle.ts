import { build, type Rolldown } from 'vite';

/**
 * Bundles one module into a classic script that publishes its exports as
 * `globalThis[name]`, so a page test can inject the very source the app
 * ships with `page.addScriptTag`.
 */
export async function bundleForPage(entry: string, name: string): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      target: 'es2022',
      lib: { entry, name, formats: ['iife'], fileName: name },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  for (const output of outputs) {
    for (const chunk of output.output) {
      if (chunk.type === 'chunk' && chunk.isEntry) return chunk.code;
    }
  }
  throw new Error(`No script was built from ${entry}`);
}
