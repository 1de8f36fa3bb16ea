/**
 * The rules of a lyric file the user imports: how large it may be, which
 * parser its name picks, and what the indicator and status line say after.
 */
import { anyLineHasWords } from '../../lyrics/lines';
import type { LyricLine } from '../../lyrics/model';
import { parseLrc } from '../../lyrics/lrc';
import { parseLyricsfile } from '../../lyrics/lyricsfile';
import { parseTtml } from '../../lyrics/ttml';
import type { StatusView } from './lookup-outcome';

export const MAX_IMPORT_BYTES = 2_000_000;
export const IMPORT_TOO_LARGE_TEXT = 'Please choose an LRC file smaller than 2 MB.';

/** Picks the parser by the file's name, case-insensitively; anything unnamed is read as LRC. Throws on a format error. */
export function parseLyricFile(fileName: string, text: string): LyricLine[] {
  const name = fileName.toLowerCase();
  if (name.endsWith('.ttml')) return parseTtml(text).lines;
  if (name.endsWith('.yaml') || name.endsWith('.yml')) return parseLyricsfile(text);
  return parseLrc(text);
}

export function importView(lines: readonly LyricLine[], fileName: string): StatusView {
  const syncState = anyLineHasWords(lines)
    ? 'IMPORTED \u00b7 WORD SYNC'
    : lines.length > 0
      ? 'IMPORTED \u00b7 LINE SYNC'
      : 'NO TIMESTAMPS';
  const status =
    lines.length > 0 ? `Loaded ${lines.length} timed lines from ${fileName}.` : 'No valid timed lines found.';
  return { syncState, status };
}
