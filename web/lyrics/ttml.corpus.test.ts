import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';
import type { LyricLine } from './model';
import { parseTtml, parseTtmlTime } from './ttml';

// The public TTML database's sample beside the project, read in place; the
// files are never copied into the project.
const FOLDER = join(dirname(fileURLToPath(import.meta.url)), '../../../shared/corpus/amll/raw-lyrics/');
const present = existsSync(FOLDER);
const TRANSLATION_SPAN = 'ttm:role="x-translation"';

function translatedFiles(): string[] {
  if (!present) return [];
  return readdirSync(FOLDER)
    .filter((name) => name.endsWith('.ttml'))
    .sort()
    .filter((name) => readFileSync(FOLDER + name, 'utf8').includes(TRANSLATION_SPAN));
}

const METADATA_NS = 'http://www.w3.org/ns/ttml#metadata';

/** A translated paragraph as the DOM gives it, read apart from the reader. */
interface TranslatedParagraph {
  begin: number;
  end: number;
  /** The text of its timed spans that have no role, without white space. */
  sung: string;
  translations: string[];
}

const squeeze = (text: string): string => text.replace(/\s+/gu, '');
const tidy = (text: string): string => text.replace(/\s+/gu, ' ').trim();

/** Background vocals stay hidden, and their translations with them. */
function inBackground(element: Element, p: Element): boolean {
  for (let up = element.parentElement; up !== null && up !== p; up = up.parentElement) {
    if ((up.getAttributeNS(METADATA_NS, 'role') ?? '').includes('bg')) return true;
  }
  return false;
}

/** Paragraphs with a translation span that is not blank. */
function translatedParagraphs(xml: string): TranslatedParagraph[] {
  const doc = new DOMParser().parseFromString(xml, 'application/xml');
  const found: TranslatedParagraph[] = [];
  for (const p of Array.from(doc.getElementsByTagName('p'))) {
    const roled = Array.from(p.getElementsByTagName('*')).filter((element) => element.hasAttributeNS(METADATA_NS, 'role'));
    const translations = roled
      .filter((element) => element.getAttributeNS(METADATA_NS, 'role') === 'x-translation' && !inBackground(element, p))
      .map((element) => tidy(element.textContent ?? ''))
      .filter((text) => text !== '');
    if (translations.length === 0) continue;
    const copy = p.cloneNode(true) as Element;
    for (const element of Array.from(copy.getElementsByTagName('*'))) {
      if (element.hasAttributeNS(METADATA_NS, 'role')) element.remove();
    }
    const timed = Array.from(copy.getElementsByTagName('span')).filter(
      (span) => span.hasAttribute('begin') && span.getElementsByTagName('span').length === 0,
    );
    const sung = squeeze(timed.map((span) => span.textContent ?? '').join(''));
    // A paragraph without timed words gives no line.
    if (sung === '') continue;
    const begin = parseTtmlTime(p.getAttribute('begin'));
    const end = parseTtmlTime(p.getAttribute('end'));
    found.push({ begin, end, sung, translations });
  }
  return found;
}

describe.skipIf(!present)('translations in the TTML database sample', () => {
  const files = translatedFiles();

  test('the sample holds files with translation spans', () => {
    expect(files.length).toBeGreaterThan(100);
  });

  test.each(files)('%s: every translated line has its translation, and sings only its own words', (name) => {
    const xml = readFileSync(FOLDER + name, 'utf8');
    const paragraphs = translatedParagraphs(xml);
    const { lines } = parseTtml(xml);
    // Words may be dropped for their times, so a line is matched to its paragraph by times and words.
    const from = (line: LyricLine, p: TranslatedParagraph): boolean =>
      p.begin === line.time && p.end === line.end && (line.words ?? []).every((word) => p.sung.includes(squeeze(word.text)));

    const translated = lines.filter((line) => line.translation !== undefined);
    for (const line of translated) {
      const translation = line.translation ?? '';
      expect(translation.trim()).not.toBe('');
      const source = paragraphs.filter((p) => from(line, p) && p.translations.includes(translation));
      expect(source, `"${line.text}" / "${translation}"`).not.toHaveLength(0);
      // The translation's words are never among the sung ones, unless the song sings them too.
      const sung = squeeze((line.words ?? []).map((word) => word.text).join(''));
      if (!source.some((p) => p.sung.includes(squeeze(translation)))) expect(sung).not.toContain(squeeze(translation));
    }
    for (const p of paragraphs) {
      const own = lines.filter((line) => from(line, p));
      if (own.length === 0) continue;
      const shown = own.map((line) => line.translation);
      expect(shown.some((text) => p.translations.includes(text ?? '')), `${p.translations[0]} / ${shown.join(' | ')}`).toBe(true);
    }
  });
});
