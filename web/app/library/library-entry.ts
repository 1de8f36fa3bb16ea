/**
 * What the lyric library remembers about one recording, keyed by its track
 * identity: either the lyrics shown with the recordings offered beside them,
 * or, for a day, that every service answered and none had lyrics. A failed
 * lookup has no form here: an outage must not be remembered as an absence.
 */
import { isFiniteNumber, isJsonObject, isText } from '../../lyrics/json-values';
import type { LyricRecord } from '../../lyrics/model';
import { everyOf, libraryRecordOf, type LibraryRecord } from './library-record';

/** How the shown record was chosen: by the run, by the user in the chooser, or from a file they imported. */
export type LibraryChoice = 'automatic' | 'picked' | 'imported';

const CHOICES: readonly string[] = ['automatic', 'picked', 'imported'] satisfies readonly LibraryChoice[];

/** The chooser lists a handful of recordings; a long tail of them is not worth keeping. */
export const MAX_CANDIDATES = 20;

/** How long "nothing found" holds, so skipping back and forth does not ask the services again. */
export const NOTHING_FOUND_LIFETIME_MS = 24 * 60 * 60 * 1000;

/** Times are milliseconds since the epoch, as `Date.now()` gives them. */
export interface LyricsEntry {
  kind: 'lyrics';
  record: LibraryRecord;
  candidates: LibraryRecord[];
  choice: LibraryChoice;
  savedAt: number;
  lastUsedAt: number;
}

export interface NothingFoundEntry {
  kind: 'nothing-found';
  savedAt: number;
  /** From this moment on the entry reads as absent. */
  expiresAt: number;
  lastUsedAt: number;
}

export type LibraryEntry = LyricsEntry | NothingFoundEntry;

/** What a caller hands over to be remembered; the records are narrowed to `LibraryRecord` on the way in. */
export interface LyricsToSave {
  record: LyricRecord;
  candidates: readonly LyricRecord[];
  choice: LibraryChoice;
}

/** One row of the object store: the entry, its key, and its serialised size for the settings row. */
export type StoredRow = LibraryEntry & { key: string; bytes: number };

const encoder = new TextEncoder();

/** The UTF-8 length of the row's JSON: close enough to what the store spends on it. */
export function serialisedBytes(entry: LibraryEntry & { key: string }): number {
  return encoder.encode(JSON.stringify(entry)).length;
}

function withSize(entry: LibraryEntry & { key: string }): StoredRow {
  return { ...entry, bytes: serialisedBytes(entry) };
}

/**
 * The row for a save, or null when its record cannot be kept. Candidates
 * that cannot be kept are left out rather than losing the whole entry.
 */
export function lyricsRow(key: string, lyrics: LyricsToSave, now: number): StoredRow | null {
  const record = libraryRecordOf(lyrics.record);
  if (record === null || !CHOICES.includes(lyrics.choice)) return null;
  const candidates = lyrics.candidates
    .slice(0, MAX_CANDIDATES)
    .flatMap((candidate) => {
      const kept = libraryRecordOf(candidate);
      return kept === null ? [] : [kept];
    });
  return withSize({ key, kind: 'lyrics', record, candidates, choice: lyrics.choice, savedAt: now, lastUsedAt: now });
}

export function nothingFoundRow(key: string, now: number): StoredRow {
  return withSize({
    key,
    kind: 'nothing-found',
    savedAt: now,
    expiresAt: now + NOTHING_FOUND_LIFETIME_MS,
    lastUsedAt: now,
  });
}

function candidatesOf(value: unknown): LibraryRecord[] | null {
  return Array.isArray(value) && value.length <= MAX_CANDIDATES ? everyOf(value, libraryRecordOf) : null;
}

/** The entry a stored row holds, or null when the row is broken in any way. */
export function entryOfRow(value: unknown, key: string): LibraryEntry | null {
  if (!isJsonObject(value) || value['key'] !== key) return null;
  const { savedAt, lastUsedAt } = value;
  if (!isFiniteNumber(savedAt) || !isFiniteNumber(lastUsedAt)) return null;
  if (value['kind'] === 'nothing-found') {
    const expiresAt = value['expiresAt'];
    return isFiniteNumber(expiresAt) ? { kind: 'nothing-found', savedAt, expiresAt, lastUsedAt } : null;
  }
  if (value['kind'] !== 'lyrics') return null;
  const choice = value['choice'];
  const record = libraryRecordOf(value['record']);
  const candidates = candidatesOf(value['candidates']);
  if (!isText(choice) || !CHOICES.includes(choice) || record === null || candidates === null) return null;
  return { kind: 'lyrics', record, candidates, choice: choice as LibraryChoice, savedAt, lastUsedAt };
}
