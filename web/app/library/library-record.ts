/**
 * The lyric record as the library keeps it, and the checks that guard both
 * ways in: a record is copied field by field before it is stored (a service's
 * extra fields stay out), and whatever comes back from the store is checked
 * again before the page may show it, since the database outlives this code.
 */
import { isFiniteNumber, isJsonObject, isText, type JsonObject } from '../../lyrics/json-values';
import type { LyricLine, LyricRecord, LyricWord, TrackQuery } from '../../lyrics/model';

/**
 * The fields of a `LyricRecord` that decide what the page shows: which lines
 * (and so the timing kind), the plain text, the provider and the option's
 * text. Picked rather than declared anew, so it follows the record; and
 * without the record's open index, so a service's extra fields stay out.
 */
export type LibraryRecord = Pick<
  LyricRecord,
  | 'id'
  | 'trackName'
  | 'artistName'
  | 'albumName'
  | 'duration'
  | 'instrumental'
  | 'plainLyrics'
  | 'syncedLyrics'
  | 'lyricsfile'
  | 'wordLines'
  | 'provider'
>;

/** The id of a record made from an imported file: LRCLIB's ids are positive, the other sources' negative. */
export const IMPORTED_RECORD_ID = 0;

function wordOf(value: unknown): LyricWord | null {
  if (!isJsonObject(value) || !isFiniteNumber(value['time']) || !isText(value['text'])) return null;
  const word: LyricWord = { time: value['time'], text: value['text'] };
  const end = value['end'];
  if (end !== undefined) {
    if (!isFiniteNumber(end)) return null;
    word.end = end;
  }
  return word;
}

/** Every item read by `read`, or null when the value is no list or any item is malformed. */
export function everyOf<T>(value: unknown, read: (item: unknown) => T | null): T[] | null {
  if (!Array.isArray(value)) return null;
  const items: T[] = [];
  for (const item of value) {
    const kept = read(item);
    if (kept === null) return null;
    items.push(kept);
  }
  return items;
}

function lineOf(value: unknown): LyricLine | null {
  if (!isJsonObject(value) || !isFiniteNumber(value['time']) || !isText(value['text'])) return null;
  const line: LyricLine = { time: value['time'], text: value['text'] };
  const { end, words } = value;
  if (end !== undefined) {
    if (!isFiniteNumber(end)) return null;
    line.end = end;
  }
  if (words !== undefined) {
    const checked = everyOf(words, wordOf);
    if (checked === null) return null;
    // A line carries `words` only when it holds at least one.
    if (checked.length > 0) line.words = checked;
  }
  return line;
}

function isOptionalText(value: unknown): boolean {
  return value === undefined || isText(value);
}

function isNullableText(value: unknown): boolean {
  return value === undefined || value === null || isText(value);
}

function hasRecordFields(value: JsonObject): boolean {
  return (
    isFiniteNumber(value['id']) &&
    isText(value['trackName']) &&
    isText(value['artistName']) &&
    isText(value['albumName']) &&
    // A service may not know the length; the chooser shows it as it is.
    typeof value['duration'] === 'number' &&
    typeof value['instrumental'] === 'boolean' &&
    isNullableText(value['plainLyrics']) &&
    isNullableText(value['syncedLyrics']) &&
    isOptionalText(value['lyricsfile']) &&
    isOptionalText(value['provider'])
  );
}

/**
 * A plain copy of the record's shown fields, or null when it cannot be kept
 * (a field of the wrong kind). Used on the way in and on the way out alike.
 */
export function libraryRecordOf(value: unknown): LibraryRecord | null {
  if (!isJsonObject(value) || !hasRecordFields(value)) return null;
  const record: LibraryRecord = {
    id: value['id'] as number,
    trackName: value['trackName'] as string,
    artistName: value['artistName'] as string,
    albumName: value['albumName'] as string,
    duration: value['duration'] as number,
    instrumental: value['instrumental'] as boolean,
  };
  const { plainLyrics, syncedLyrics, lyricsfile, provider, wordLines } = value;
  if (plainLyrics !== undefined) record.plainLyrics = plainLyrics as string | null;
  if (syncedLyrics !== undefined) record.syncedLyrics = syncedLyrics as string | null;
  if (lyricsfile !== undefined) record.lyricsfile = lyricsfile as string;
  if (provider !== undefined) record.provider = provider as string;
  if (wordLines !== undefined) {
    const lines = everyOf(wordLines, lineOf);
    if (lines === null) return null;
    record.wordLines = lines;
  }
  return record;
}

/**
 * The record that stands for an imported file: the track's own names and the
 * file's lines. An import leaves the plain lyrics alone, so it keeps none.
 */
export function importedRecord(track: TrackQuery, lines: readonly LyricLine[]): LibraryRecord {
  return {
    id: IMPORTED_RECORD_ID,
    trackName: track.title,
    artistName: track.artist,
    albumName: track.album,
    duration: track.duration,
    instrumental: false,
    plainLyrics: null,
    wordLines: [...lines],
  };
}
