// @vitest-environment node
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, test } from 'vitest';
import { build, type Rolldown } from 'vite';

const root = fileURLToPath(new URL('..', import.meta.url));

type Output = Rolldown.OutputChunk | Rolldown.OutputAsset;
let outputs: Output[] = [];

beforeAll(async () => {
  // The real configuration, built in memory so dist/ is left alone.
  const result = await build({
    root,
    logLevel: 'silent',
    build: { write: false, emptyOutDir: false },
  });
  const bundles = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  outputs = bundles.flatMap((bundle) => bundle.output);
}, 180_000);

function chunks(): Rolldown.OutputChunk[] {
  return outputs.filter((o): o is Rolldown.OutputChunk => o.type === 'chunk');
}

/** The entry chunk and every chunk it loads before running: its static imports, transitively. */
function startupChunks(): Rolldown.OutputChunk[] {
  const byName = new Map(chunks().map((c) => [c.fileName, c]));
  const entries = chunks().filter((c) => c.isEntry);
  const seen = new Set<Rolldown.OutputChunk>();
  const queue = [...entries];
  for (let chunk = queue.shift(); chunk; chunk = queue.shift()) {
    if (seen.has(chunk)) continue;
    seen.add(chunk);
    for (const name of chunk.imports) {
      const next = byName.get(name);
      if (next) queue.push(next);
    }
  }
  return [...seen];
}

describe('the page build', () => {
  test('gives one start document, one main script and one style sheet', () => {
    const html = outputs.filter((o) => o.fileName.endsWith('.html'));
    const css = outputs.filter((o) => o.fileName.endsWith('.css'));
    const entries = chunks().filter((c) => c.isEntry);
    expect(html.map((o) => o.fileName)).toEqual(['index.html']);
    expect(entries).toHaveLength(1);
    expect(css).toHaveLength(1);
    const source = html[0]?.type === 'asset' ? String(html[0].source) : '';
    expect(source).toContain(`src="/${entries[0]?.fileName}"`);
    expect(source).toContain(`href="/${css[0]?.fileName}"`);
    expect(source).toContain('<title>Mirl · music in motion</title>');
  });

  test('start-up never loads three: it may only arrive through a dynamic import', () => {
    const three = /[\\/]node_modules[\\/]three[\\/]/;
    for (const chunk of startupChunks()) {
      expect(chunk.moduleIds.filter((id) => three.test(id)), chunk.fileName).toEqual([]);
    }
  });
});
