/**
 * The subtitle under the stage's current entry: its line's romanisation and
 * translation, each wrapped into rows of their own. The shell hands over
 * lines that carry only what the user's "Translation" setting shows, so the
 * stage draws whatever the line has. No DOM here; measuring comes as a function.
 */
import type { LyricLine } from '../lyrics/model';
import { currentFontStacks } from './font-families';

/** The subtitle's size against its entry's. */
export const SUBTITLE_SCALE = 0.4;
/** Distance between subtitle rows, in subtitle sizes. */
export const SUBTITLE_ROW_STEP = 1.2;

/** The subtitle's face: upright, so it reads apart from the italic sung words. */
export function subtitleFont(size: number): string {
  return `600 ${size}px ${currentFontStacks().stage}`;
}

/** The texts under a line, top first: romanisation, then translation; blank ones left out. */
export function subtitleTexts(line: LyricLine | undefined): string[] {
  if (!line) return [];
  return [line.romanisation, line.translation].map((text) => text?.trim() ?? '').filter((text) => text !== '');
}

/** A segmenter that knows where words of scripts without blanks end, where the platform has one. */
const WORDS = typeof Intl.Segmenter === 'function' ? new Intl.Segmenter(undefined, { granularity: 'word' }) : null;

/**
 * Pieces a row may start with: a word and what follows it up to the next word
 * (blanks, punctuation), so no row begins with a comma.
 */
export function breakPieces(text: string): string[] {
  if (!WORDS) return text.split(/(?<=\s)(?=\S)/);
  const pieces: string[] = [];
  for (const { segment, isWordLike } of WORDS.segment(text)) {
    const last = pieces.length - 1;
    if (isWordLike || last < 0) pieces.push(segment);
    else pieces[last] += segment;
  }
  return pieces;
}

/**
 * Rows of at most `limit` wide, filled greedily piece by piece. A piece wider
 * than the limit keeps a row of its own; the drawing scales such a row down.
 */
export function wrapRows(text: string, measure: (row: string) => number, limit: number): string[] {
  const rows: string[] = [];
  let row = '';
  for (const piece of breakPieces(text)) {
    const longer = row + piece;
    if (row !== '' && measure(longer.trimEnd()) > limit) {
      rows.push(row.trimEnd());
      row = piece.trimStart();
    } else {
      row = longer;
    }
  }
  const rest = row.trim();
  if (rest !== '') rows.push(rest);
  return rows;
}
