import type { LyricLine, LyricRecord } from './model';
import { parseLrc } from './lrc';
import { parseLyricsfile } from './lyricsfile';

/**
 * Index of the last item whose time is at or before `position`, or -1.
 * Runs on every animation frame, hence the binary search. A position that is
 * not a number compares false everywhere and so yields -1.
 */
export function findLineIndex(items: readonly { readonly time: number }[], position: number): number {
  let low = 0;
  let high = items.length - 1;
  let found = -1;
  while (low <= high) {
    const middle = Math.floor((low + high) / 2);
    const item = items[middle];
    if (item !== undefined && item.time <= position) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

/** The fields of a record that decide which of its texts is shown. */
export type LyricTexts = Pick<LyricRecord, 'syncedLyrics' | 'lyricsfile' | 'wordLines'>;

/** True when at least one line carries a non-empty word list. */
export function anyLineHasWords(lines: readonly LyricLine[]): boolean {
  return lines.some((line) => (line.words?.length ?? 0) > 0);
}

/**
 * The lines a record shows. Ready-made word lines win outright; otherwise a
 * readable, non-empty Lyricsfile wins over LRC unless only the LRC carries
 * word timings. Computed afresh on every call: records are small and callers
 * compare candidates with it.
 */
export function chooseLyricLines(record: LyricTexts): LyricLine[] {
  if (Array.isArray(record.wordLines)) return record.wordLines;
  const synced = record.syncedLyrics;
  const lrc = typeof synced === 'string' && synced !== '' ? parseLrc(synced) : [];
  const lyricsfile = record.lyricsfile;
  if (typeof lyricsfile === 'string' && lyricsfile !== '') {
    let fromFile: LyricLine[] = [];
    try {
      fromFile = parseLyricsfile(lyricsfile);
    } catch {
      // An unreadable Lyricsfile simply leaves the LRC in place.
    }
    if (fromFile.length > 0 && (anyLineHasWords(fromFile) || !anyLineHasWords(lrc))) return fromFile;
  }
  return lrc;
}

/** True when the lines a record shows carry word timings. */
export function hasWordTimings(record: LyricTexts): boolean {
  return anyLineHasWords(chooseLyricLines(record));
}
