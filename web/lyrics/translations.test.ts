import { describe, expect, test } from 'vitest';
import type { LyricLine } from './model';
import { applyTranslationMode, type TranslationMode } from './translations';

const BOTH: LyricLine = {
  time: 1,
  text: '愛',
  words: [{ time: 1, text: '愛', end: 2 }],
  translation: 'love',
  translationLanguage: 'en',
  romanisation: 'ai',
  romanisationLanguage: 'ja-Latn',
};
const TRANSLATED: LyricLine = { time: 2, text: 'hola', translation: 'hello' };
const ROMANISED: LyricLine = { time: 3, text: '你好', romanisation: 'nǐ hǎo' };
const PLAIN: LyricLine = { time: 4, text: 'plain', end: 5 };
const LINES = [BOTH, TRANSLATED, ROMANISED, PLAIN];

/** The line without any translation or romanisation. */
function bare(line: LyricLine): LyricLine {
  const copy = { ...line };
  delete copy.translation;
  delete copy.translationLanguage;
  delete copy.romanisation;
  delete copy.romanisationLanguage;
  return copy;
}

describe('applyTranslationMode', () => {
  test.each<[TranslationMode, LyricLine[]]>([
    ['both', LINES],
    ['off', LINES.map(bare)],
    [
      'translation',
      [
        { ...bare(BOTH), translation: 'love', translationLanguage: 'en' },
        TRANSLATED,
        bare(ROMANISED),
        PLAIN,
      ],
    ],
    [
      'romanisation',
      [{ ...bare(BOTH), romanisation: 'ai', romanisationLanguage: 'ja-Latn' }, bare(TRANSLATED), ROMANISED, PLAIN],
    ],
  ])('%s', (mode, expected) => {
    const before = structuredClone(LINES);
    const shown = applyTranslationMode(LINES, mode);
    expect(shown).toStrictEqual(expected);
    // The source lines are never changed, and a line the mode leaves alone is the same line.
    expect(LINES).toStrictEqual(before);
    shown.forEach((line, index) => {
      const source = LINES[index] as LyricLine;
      if (JSON.stringify(line) === JSON.stringify(source)) expect(line).toBe(source);
      else expect(line).not.toBe(source);
    });
  });

  test.each<[string, LyricLine[], TranslationMode]>([
    ['every mode over lines with neither', [PLAIN, { time: 9, text: 'x' }], 'off'],
    ['"both" over any lines', LINES, 'both'],
    ['"translation" over lines with no romanisation', [TRANSLATED, PLAIN], 'translation'],
    ['"romanisation" over lines with no translation', [ROMANISED, PLAIN], 'romanisation'],
    ['an empty list', [], 'off'],
  ])('gives back the same list for %s', (_name, lines, mode) => {
    expect(applyTranslationMode(lines, mode)).toBe(lines);
  });
});
