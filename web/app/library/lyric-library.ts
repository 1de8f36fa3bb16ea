/**
 * The lyric library: what was shown for a recording, kept in the web view's
 * IndexedDB so the next play (offline too) needs no service. The library is a
 * shortcut, never a dependency: every operation answers a value instead of
 * throwing, a broken or unreadable entry reads as absent, and a store that
 * cannot be opened yields "unavailable" so the page looks lyrics up as before.
 */
import { openDB, type IDBPDatabase, type IDBPObjectStore } from 'idb';
import {
  entryOfRow,
  lyricsRow,
  nothingFoundRow,
  type LyricsEntry,
  type LyricsToSave,
  type StoredRow,
} from './library-entry';
import {
  BY_LAST_USE,
  BY_SIZE,
  ENTRIES,
  LIBRARY_DATABASE,
  LIBRARY_MIGRATIONS,
  upgradeLibrary,
  type LibrarySchema,
  type Migration,
} from './library-schema';

export const LIBRARY_UNAVAILABLE_TEXT = 'The lyric library is unavailable; lyrics are looked up each time.';
export const FROM_LIBRARY_TEXT = 'From your lyric library.';

/** Past this many entries the least recently used are dropped. */
export const MAX_LIBRARY_ENTRIES = 5000;

export type LibraryReading =
  | { kind: 'found'; entry: LyricsEntry }
  /** Every service answered and none had lyrics, less than a day ago. */
  | { kind: 'nothing-found'; expiresAt: number }
  /** Never saved, expired, removed, or unreadable. */
  | { kind: 'absent' };

export type LibrarySaving =
  | { ok: true }
  /** quota: the store is full; invalid: the record has a field of the wrong kind; failed: anything else. */
  | { ok: false; reason: 'quota' | 'invalid' | 'failed' };

export interface LibraryStats {
  count: number;
  /** The entries' serialised size: an estimate of what they take on disk. */
  bytes: number;
}

export interface LyricLibrary {
  /** The entry for a track identity key; a found entry counts as used at `now`. */
  read(key: string, now: number): Promise<LibraryReading>;
  /** Replaces whatever the key held. */
  save(key: string, lyrics: LyricsToSave, now: number): Promise<LibrarySaving>;
  /** Only for a lookup in which every service answered without lyrics: a failure is not an absence. */
  saveNothingFound(key: string, now: number): Promise<LibrarySaving>;
  remove(key: string): Promise<boolean>;
  /** Null when the store could not be read. */
  stats(): Promise<LibraryStats | null>;
  clear(): Promise<boolean>;
  close(): void;
}

export type LibraryOpening = { kind: 'ready'; library: LyricLibrary } | { kind: 'unavailable'; reason: string };

export interface LibraryOptions {
  maxEntries?: number;
  /** The schema's steps; the database's version is their number. */
  migrations?: readonly Migration[];
}

type Database = IDBPDatabase<LibrarySchema>;
type Entries = IDBPObjectStore<LibrarySchema, ['entries'], 'entries', 'readwrite'>;

function errorName(error: unknown): string {
  return error instanceof Error || error instanceof DOMException ? error.name : String(error);
}

function isQuotaError(error: unknown): boolean {
  return errorName(error) === 'QuotaExceededError';
}

/**
 * Runs `work` in one read-write transaction and waits for it to commit. On a
 * failure the transaction is rolled back; a quota error that only surfaces as
 * the transaction's own abort is preferred over the request's "AbortError".
 */
async function inTransaction<T>(database: Database, work: (entries: Entries) => Promise<T>): Promise<T> {
  const transaction = database.transaction(ENTRIES, 'readwrite');
  const done = transaction.done;
  try {
    const result = await work(transaction.store);
    await done;
    return result;
  } catch (error) {
    try {
      transaction.abort();
    } catch {
      // Already aborted or finished.
    }
    const ending = await done.then(
      () => null,
      (abort: unknown) => abort,
    );
    throw isQuotaError(ending) ? ending : error;
  }
}

/** Drops the least recently used rows beyond the bound, never the one just written. */
async function evictBeyond(entries: Entries, maxEntries: number, kept: string): Promise<void> {
  let excess = (await entries.count()) - maxEntries;
  let cursor = excess > 0 ? await entries.index(BY_LAST_USE).openKeyCursor() : null;
  while (cursor !== null && excess > 0) {
    if (cursor.primaryKey !== kept) {
      await entries.delete(cursor.primaryKey);
      excess -= 1;
    }
    cursor = await cursor.continue();
  }
}

async function readRow(entries: Entries, key: string, now: number): Promise<LibraryReading> {
  const row: unknown = await entries.get(key);
  if (row === undefined) return { kind: 'absent' };
  const entry = entryOfRow(row, key);
  if (entry === null || (entry.kind === 'nothing-found' && now >= entry.expiresAt)) {
    // A broken row would fail the same way every time; an expired one has said what it had to.
    await entries.delete(key);
    return { kind: 'absent' };
  }
  return entry.kind === 'lyrics'
    ? { kind: 'found', entry: { ...entry, lastUsedAt: now } }
    : { kind: 'nothing-found', expiresAt: entry.expiresAt };
}

/** Marks whatever row the key holds now as used; a save since the read keeps its content. */
async function touchRow(entries: Entries, key: string, now: number): Promise<void> {
  const row = await entries.get(key);
  if (row !== undefined) await entries.put({ ...row, lastUsedAt: now });
}

async function sumSizes(entries: Entries): Promise<number> {
  let bytes = 0;
  for (let cursor = await entries.index(BY_SIZE).openKeyCursor(); cursor !== null; cursor = await cursor.continue()) {
    bytes += cursor.key;
  }
  return bytes;
}

class IndexedLyricLibrary implements LyricLibrary {
  constructor(
    private readonly database: Database,
    private readonly maxEntries: number,
  ) {}

  async read(key: string, now: number): Promise<LibraryReading> {
    let reading: LibraryReading;
    try {
      reading = await inTransaction(this.database, (entries) => readRow(entries, key, now));
    } catch {
      return { kind: 'absent' };
    }
    // Apart from the read, so a full store costs only the order of eviction, not the entry.
    if (reading.kind !== 'absent') await this.succeeds((entries) => touchRow(entries, key, now));
    return reading;
  }

  save(key: string, lyrics: LyricsToSave, now: number): Promise<LibrarySaving> {
    const row = lyricsRow(key, lyrics, now);
    return row === null ? Promise.resolve({ ok: false, reason: 'invalid' }) : this.write(row);
  }

  saveNothingFound(key: string, now: number): Promise<LibrarySaving> {
    return this.write(nothingFoundRow(key, now));
  }

  async remove(key: string): Promise<boolean> {
    return this.succeeds((entries) => entries.delete(key));
  }

  async stats(): Promise<LibraryStats | null> {
    try {
      return await inTransaction(this.database, async (entries) => ({
        count: await entries.count(),
        bytes: await sumSizes(entries),
      }));
    } catch {
      return null;
    }
  }

  async clear(): Promise<boolean> {
    return this.succeeds((entries) => entries.clear());
  }

  close(): void {
    this.database.close();
  }

  private async write(row: StoredRow): Promise<LibrarySaving> {
    try {
      await inTransaction(this.database, async (entries) => {
        await entries.put(row);
        await evictBeyond(entries, this.maxEntries, row.key);
      });
      return { ok: true };
    } catch (error) {
      return { ok: false, reason: isQuotaError(error) ? 'quota' : 'failed' };
    }
  }

  private async succeeds(work: (entries: Entries) => Promise<unknown>): Promise<boolean> {
    try {
      await inTransaction(this.database, work);
      return true;
    } catch {
      return false;
    }
  }
}

function unavailable(reason: string): LibraryOpening {
  return { kind: 'unavailable', reason };
}

/**
 * Opens the library, or says why there is none: IndexedDB missing, refused
 * (a private mode, a broken store), or blocked by an older connection that
 * will not let go. A connection that opens after the answer was given is
 * closed again.
 */
export function openLyricLibrary(options: LibraryOptions = {}): Promise<LibraryOpening> {
  const migrations = options.migrations ?? LIBRARY_MIGRATIONS;
  const maxEntries = options.maxEntries ?? MAX_LIBRARY_ENTRIES;
  if (typeof indexedDB === 'undefined' || indexedDB === null) {
    return Promise.resolve(unavailable('IndexedDB is missing'));
  }
  return new Promise((resolve) => {
    let answered = false;
    const answer = (opening: LibraryOpening): boolean => {
      if (answered) return false;
      answered = true;
      resolve(opening);
      return true;
    };
    const opened = (database: Database): void => {
      if (!answer({ kind: 'ready', library: new IndexedLyricLibrary(database, maxEntries) })) database.close();
    };
    try {
      openDB<LibrarySchema>(LIBRARY_DATABASE, migrations.length, {
        upgrade: (database, oldVersion, newVersion, transaction) =>
          upgradeLibrary(
            migrations,
            database as unknown as IDBPDatabase<unknown>,
            oldVersion,
            newVersion ?? migrations.length,
            transaction as unknown as Parameters<Migration>[1],
          ),
        blocked: () => answer(unavailable('an older connection blocks the upgrade')),
      }).then(
        (database) => {
          // A newer page wants to upgrade: let it; this one answers "absent" and failures from then on.
          database.addEventListener('versionchange', () => database.close());
          opened(database);
        },
        (error: unknown) => answer(unavailable(errorName(error))),
      );
    } catch (error) {
      answer(unavailable(errorName(error)));
    }
  });
}
