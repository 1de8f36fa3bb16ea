/**
 * The library's database layout and how it grows. Each version is one step
 * in `LIBRARY_MIGRATIONS`; the database's version is the number of steps, and
 * opening an older database runs the steps it has not seen, in order, inside
 * the upgrade transaction. The next version is one more function here.
 */
import type { DBSchema, IDBPDatabase, IDBPTransaction } from 'idb';
import type { StoredRow } from './library-entry';

export const LIBRARY_DATABASE = 'mirl-lyric-library';
export const ENTRIES = 'entries';
/** Ordered by last use, so the least recently used go first when the library is full. */
export const BY_LAST_USE = 'lastUsedAt';
/** Lets the size be summed from the index's keys without reading every entry. */
export const BY_SIZE = 'bytes';

export interface LibrarySchema extends DBSchema {
  entries: {
    key: string;
    value: StoredRow;
    indexes: { lastUsedAt: number; bytes: number };
  };
}

/** A step sees the database untyped: its layout is whatever the earlier steps made. */
export type Migration = (
  database: IDBPDatabase<unknown>,
  transaction: IDBPTransaction<unknown, string[], 'versionchange'>,
) => void;

function createEntries(database: IDBPDatabase<unknown>): void {
  const entries = database.createObjectStore(ENTRIES, { keyPath: 'key' });
  entries.createIndex(BY_LAST_USE, BY_LAST_USE);
  entries.createIndex(BY_SIZE, BY_SIZE);
}

/** Step n (counted from 1) turns a version n−1 database into version n. */
export const LIBRARY_MIGRATIONS: readonly Migration[] = [createEntries];

/** Runs the steps after `oldVersion` up to `newVersion`. */
export function upgradeLibrary(
  migrations: readonly Migration[],
  database: IDBPDatabase<unknown>,
  oldVersion: number,
  newVersion: number,
  transaction: IDBPTransaction<unknown, string[], 'versionchange'>,
): void {
  for (const step of migrations.slice(oldVersion, newVersion)) step(database, transaction);
}
