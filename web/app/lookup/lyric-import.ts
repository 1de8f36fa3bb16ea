/**
 * The rules of a lyric file the user imports: how large it may be, which
 * parser its name picks, and what the indicator and status line say after.
 * Lyrics from the user's own files are parsed here too, by the format the
 * host names.
 */
import { anyLineHasWords } from '../../lyrics/lines';
import type { LyricLine } from '../../lyrics/model';
import { parseLrc } from '../../lyrics/lrc';
import { parseLyricsfile } from '../../lyrics/lyricsfile';
import { parseTtml } from '../../lyrics/ttml';
import type { StatusView } from './lookup-outcome';

export const MAX_IMPORT_BYTES = 2_000_000;
export const IMPORT_TOO_LARGE_TEXT = 'Please choose an LRC file smaller than 2 MB.';

export type TimedFormat = 'lrc' | 'ttml' | 'lyricsfile';

/** The timed lines of a text in one of the timed formats. Throws on a format error. */
export function parseTimedText(format: TimedFormat, text: string): LyricLine[] {
  if (format === 'ttml') return parseTtml(text).lines;
  if (format === 'lyricsfile') return parseLyricsfile(text);
  return parseLrc(text);
}

/** The format a file's name names, case-insensitively; anything unnamed is read as LRC. */
export function formatOfName(fileName: string): TimedFormat {
  const name = fileName.toLowerCase();
  if (name.endsWith('.ttml')) return 'ttml';
  if (name.endsWith('.yaml') || name.endsWith('.yml')) return 'lyricsfile';
  return 'lrc';
}

/** Picks the parser by the file's name. Throws on a format error. */
export function parseLyricFile(fileName: string, text: string): LyricLine[] {
  return parseTimedText(formatOfName(fileName), text);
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
