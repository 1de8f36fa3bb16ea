/**
 * Writes the cut symbol faces of `symbol-faces.ts` beside it. Run with
 * `npm run fonts` after a change of the table or of the symbol fonts' version.
 */
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import subsetFont from 'subset-font';

import { SYMBOL_FACES } from './symbol-faces';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);

for (const face of SYMBOL_FACES) {
  const source = readFileSync(require.resolve(face.source));
  const text = String.fromCodePoint(...face.codePoints);
  // The weight axis stays, so the variable face still answers every weight the page asks for.
  const cut = await subsetFont(source, text, { targetFormat: 'woff2' });
  writeFileSync(join(here, face.file), cut);
  console.log(`${face.file}: ${cut.length} bytes from ${source.length}`);
}
