// @vitest-environment node
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { create, type Font, type FontCollection } from 'fontkit';
import { describe, expect, it } from 'vitest';

import { SYMBOL_FACES } from './symbol-faces';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);

function open(path: string): Font {
  const font: Font | FontCollection = create(readFileSync(path));
  if (!('characterSet' in font)) throw new Error(`${path} is a font collection`);
  return font;
}

/** The code points of each `url(...)` in the style sheet's faces, by file name. */
function cssRanges(css: string): Map<string, number[]> {
  const ranges = new Map<string, number[]>();
  for (const block of css.matchAll(/@font-face\s*{([^}]*)}/g)) {
    const body = block[1] ?? '';
    const file = /url\('\.\/fonts\/([^']+)'\)/.exec(body)?.[1];
    const range = /unicode-range:\s*([^;]+);/.exec(body)?.[1];
    if (file === undefined || range === undefined) continue;
    const points = range.split(',').flatMap((part) => {
      const [from, to] = part.trim().replace(/^U\+/i, '').split('-');
      const start = Number.parseInt(from ?? '', 16);
      const end = to === undefined ? start : Number.parseInt(to, 16);
      return Array.from({ length: end - start + 1 }, (_, i) => start + i);
    });
    ranges.set(file, points);
  }
  return ranges;
}

describe.each(SYMBOL_FACES)('the cut symbol face $file', (face) => {
  const cut = open(join(here, face.file));
  const full = open(require.resolve(face.source));

  it('holds exactly the characters of its table entry', () => {
    // U+FFFF, never a character, is the end marker of the character map's last segment.
    const characters = cut.characterSet.filter((point) => point !== 0xffff);
    expect(characters.sort((a, b) => a - b)).toEqual([...face.codePoints].sort((a, b) => a - b));
  });

  // A cut from another font, or from an older version of it, would draw other shapes.
  it('draws each of them as the full font does', () => {
    for (const point of face.codePoints) {
      const glyph = cut.glyphForCodePoint(point);
      expect(glyph.id, `U+${point.toString(16)}`).not.toBe(0);
      expect(glyph.path.toSVG()).toBe(full.glyphForCodePoint(point).path.toSVG());
      expect(glyph.advanceWidth).toBe(full.glyphForCodePoint(point).advanceWidth);
    }
  });

  it('keeps the full font\'s weight axis, so every weight of the page finds it', () => {
    expect(cut.variationAxes).toEqual(full.variationAxes);
  });

  it('is loaded by the style sheet for exactly those characters', () => {
    const css = readFileSync(join(here, '..', 'fonts.css'), 'utf8');
    expect(cssRanges(css).get(face.file)).toEqual([...face.codePoints].sort((a, b) => a - b));
  });
});
