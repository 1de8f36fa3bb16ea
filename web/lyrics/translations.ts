/**
 * Which of a line's translation and romanisation are shown, by the user's
 * setting. Lines are built once and only read, so the lines that change are
 * copied and the others kept; when nothing changes the list itself comes
 * back, and a caller caching by identity keeps its cache.
 */
import type { LyricLine } from './model';

export type TranslationMode = 'off' | 'translation' | 'romanisation' | 'both';

type AnnotationField = 'translation' | 'translationLanguage' | 'romanisation' | 'romanisationLanguage';

const TRANSLATION: readonly AnnotationField[] = ['translation', 'translationLanguage'];
const ROMANISATION: readonly AnnotationField[] = ['romanisation', 'romanisationLanguage'];

/** The fields a mode does not show. */
function hiddenFields(mode: TranslationMode): readonly AnnotationField[] {
  switch (mode) {
    case 'off':
      return [...TRANSLATION, ...ROMANISATION];
    case 'translation':
      return ROMANISATION;
    case 'romanisation':
      return TRANSLATION;
    case 'both':
      return [];
  }
}

function carriesAny(line: LyricLine, fields: readonly AnnotationField[]): boolean {
  return fields.some((field) => line[field] !== undefined);
}

function without(line: LyricLine, fields: readonly AnnotationField[]): LyricLine {
  const copy: LyricLine = { ...line };
  for (const field of fields) delete copy[field];
  return copy;
}

/** The lines as `mode` shows them: the same list when nothing changes, changed lines copied. */
export function applyTranslationMode(lines: LyricLine[], mode: TranslationMode): LyricLine[] {
  const hidden = hiddenFields(mode);
  if (hidden.length === 0 || !lines.some((line) => carriesAny(line, hidden))) return lines;
  return lines.map((line) => (carriesAny(line, hidden) ? without(line, hidden) : line));
}
