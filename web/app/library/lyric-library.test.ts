import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { openDB } from 'idb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLoadedYamlReader } from '../../testing/yaml-reader-loaded';
import { chooseLyricLines } from '../../lyrics/lines';
import type { LyricRecord } from '../../lyrics/model';
import { NOTHING_FOUND_LIFETIME_MS, nothingFoundRow, type LyricsToSave } from './library-entry';
import { importedRecord } from './library-record';
import { LIBRARY_DATABASE, LIBRARY_MIGRATIONS, upgradeLibrary, type Migration } from './library-schema';
import {
  MAX_LIBRARY_ENTRIES,
  openLyricLibrary,
  type LibraryOptions,
  type LyricLibrary,
} from './lyric-library';

useLoadedYamlReader();

const HOUR = 60 * 60 * 1000;
const NOW = Date.UTC(2026, 0, 3, 12);

function record(id: number, fields: Partial<LyricRecord> = {}): LyricRecord {
  return {
    id,
    trackName: `Song ${id}`,
    artistName: 'Artist',
    albumName: 'Album',
    duration: 200,
    instrumental: false,
    plainLyrics: 'first\nsecond',
    syncedLyrics: '[00:01.00]first\n[00:02.50]second',
    ...fields,
  };
}

function automatic(shown: LyricRecord, candidates: LyricRecord[] = [shown]): LyricsToSave {
  return { record: shown, candidates, choice: 'automatic' };
}

const opened: LyricLibrary[] = [];

async function library(options: LibraryOptions = {}): Promise<LyricLibrary> {
  const opening = await openLyricLibrary(options);
  if (opening.kind !== 'ready') throw new Error(`no library: ${opening.reason}`);
  opened.push(opening.library);
  return opening.library;
}

/** Writes rows past the library, as an older build or a damaged disk might have left them. */
async function writeRaw(rows: unknown[]): Promise<void> {
  const database = await openDB(LIBRARY_DATABASE, LIBRARY_MIGRATIONS.length, {
    upgrade: (made, oldVersion, newVersion, upgrade) =>
      upgradeLibrary(LIBRARY_MIGRATIONS, made, oldVersion, newVersion ?? LIBRARY_MIGRATIONS.length, upgrade),
  });
  const transaction = database.transaction('entries', 'readwrite');
  for (const row of rows) void transaction.store.put(row);
  await transaction.done;
  database.close();
}

async function rawKeys(): Promise<string[]> {
  const database = await openDB(LIBRARY_DATABASE);
  const keys = (await database.getAllKeys('entries')).map(String);
  database.close();
  return keys;
}

beforeEach(() => {
  // A fresh, empty IndexedDB for every test.
  vi.stubGlobal('indexedDB', new IDBFactory());
});

afterEach(() => {
  for (const made of opened.splice(0)) made.close();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('storing and reading', () => {
  it('gives back the record, the recordings and the choice, and counts the read as a use', async () => {
    const shown = record(7, { provider: 'AMLL TTML', serviceOnly: { big: 'blob' } });
    const lyrics = await library();
    expect(await lyrics.save('track-a', automatic(shown, [shown, record(8)]), NOW)).toEqual({ ok: true });

    const reading = await lyrics.read('track-a', NOW + HOUR);
    expect(reading.kind).toBe('found');
    if (reading.kind !== 'found') return;
    const { entry } = reading;
    const { serviceOnly, ...kept } = shown;
    expect(serviceOnly).toBeDefined();
    expect(entry).toEqual({
      kind: 'lyrics',
      record: kept,
      candidates: [kept, { ...record(8) }],
      choice: 'automatic',
      savedAt: NOW,
      lastUsedAt: NOW + HOUR,
    });
    // The stored record is shown as it is read.
    const showable: LyricRecord = entry.record;
    expect(showable).toEqual(kept);
    expect(await lyrics.read('track-b', NOW)).toEqual({ kind: 'absent' });
  });

  it.each<[string, Partial<LyricRecord>]>([
    ['LRC lines', {}],
    ['a Lyricsfile', { syncedLyrics: null, lyricsfile: 'version: "1.0"\nlines:\n  - time: 1.5\n    text: hello\n' }],
    [
      'word lines',
      {
        syncedLyrics: null,
        wordLines: [
          {
            time: 1,
            text: 'a b',
            end: 2,
            words: [
              { time: 1, text: 'a' },
              { time: 1.5, text: ' b', end: 2 },
            ],
          },
        ],
      },
    ],
    ['plain lyrics only', { syncedLyrics: null }],
    ['an instrumental', { syncedLyrics: null, plainLyrics: null, instrumental: true }],
  ])('keeps the lines %s show, with their plain text and provider', async (_name, fields) => {
    const shown = record(3, { provider: 'LiriQo', ...fields });
    const lyrics = await library();
    await lyrics.save('track', automatic(shown), NOW);
    const reading = await lyrics.read('track', NOW);
    if (reading.kind !== 'found') throw new Error(reading.kind);
    expect(chooseLyricLines(reading.entry.record)).toEqual(chooseLyricLines(shown));
    expect(reading.entry.record.plainLyrics).toEqual(shown.plainLyrics);
    expect(reading.entry.record.provider).toBe('LiriQo');
    expect(reading.entry.record.instrumental).toBe(shown.instrumental);
  });

  it('keeps the first twenty recordings, in order', async () => {
    const candidates = Array.from({ length: 25 }, (_, index) => record(index + 1));
    const lyrics = await library();
    await lyrics.save('track', automatic(record(1), candidates), NOW);
    const reading = await lyrics.read('track', NOW);
    if (reading.kind !== 'found') throw new Error(reading.kind);
    expect(reading.entry.candidates.map((candidate) => candidate.id)).toEqual(candidates.slice(0, 20).map((c) => c.id));
  });

  it('remembers a recording the user picked and a file they imported as their choice', async () => {
    const lyrics = await library();
    const picked = record(12, { trackName: 'Song (Live)' });
    await lyrics.save('picked', { record: picked, candidates: [record(11), picked], choice: 'picked' }, NOW);
    const lines = [{ time: 1, text: 'hello', words: [{ time: 1, text: 'hello', end: 1.8 }] }];
    const track = { id: 'p', title: 'Song', artist: 'Artist', album: 'Album', duration: 200 };
    await lyrics.save('imported', { record: importedRecord(track, lines), candidates: [], choice: 'imported' }, NOW);

    const pick = await lyrics.read('picked', NOW + 1);
    const file = await lyrics.read('imported', NOW + 1);
    if (pick.kind !== 'found' || file.kind !== 'found') throw new Error(`${pick.kind} ${file.kind}`);
    expect([pick.entry.choice, pick.entry.record.id, pick.entry.record.trackName]).toEqual([
      'picked',
      12,
      'Song (Live)',
    ]);
    expect(pick.entry.candidates.map((candidate) => candidate.id)).toEqual([11, 12]);
    expect(file.entry.choice).toBe('imported');
    expect(chooseLyricLines(file.entry.record)).toEqual(lines);
    expect(file.entry.record.plainLyrics).toBeNull();
  });

  it('refuses a record with a field of the wrong kind and keeps what the key held', async () => {
    const lyrics = await library();
    await lyrics.save('track', automatic(record(1)), NOW);
    const broken = record(2, { wordLines: [{ time: 'soon', text: 'x' }] as unknown as LyricRecord['wordLines'] });
    expect(await lyrics.save('track', automatic(broken), NOW + 1)).toEqual({ ok: false, reason: 'invalid' });
    const reading = await lyrics.read('track', NOW + 2);
    expect(reading.kind === 'found' && reading.entry.record.id).toBe(1);
  });
});

describe('replacing and removing', () => {
  it('a second save replaces the entry, as "Retry lyrics" does', async () => {
    const lyrics = await library();
    await lyrics.save('track', { record: record(1), candidates: [record(1)], choice: 'picked' }, NOW);
    await lyrics.save('track', automatic(record(2), [record(2), record(3)]), NOW + HOUR);
    const reading = await lyrics.read('track', NOW + 2 * HOUR);
    if (reading.kind !== 'found') throw new Error(reading.kind);
    const { record: shown, choice, savedAt } = reading.entry;
    expect([shown.id, choice, savedAt]).toEqual([2, 'automatic', NOW + HOUR]);
    expect(reading.entry.candidates.map((candidate) => candidate.id)).toEqual([2, 3]);
    expect((await lyrics.stats())?.count).toBe(1);
  });

  it('lyrics replace "nothing found", and "nothing found" replaces lyrics', async () => {
    const lyrics = await library();
    await lyrics.saveNothingFound('track', NOW);
    await lyrics.save('track', automatic(record(1)), NOW + 1);
    expect((await lyrics.read('track', NOW + 2)).kind).toBe('found');
    await lyrics.saveNothingFound('track', NOW + 3);
    expect(await lyrics.read('track', NOW + 4)).toEqual({
      kind: 'nothing-found',
      expiresAt: NOW + 3 + NOTHING_FOUND_LIFETIME_MS,
    });
  });

  it('remove drops one entry and clear all of them', async () => {
    const lyrics = await library();
    for (const key of ['a', 'b', 'c']) await lyrics.save(key, automatic(record(1)), NOW);
    expect(await lyrics.remove('b')).toBe(true);
    expect((await lyrics.read('b', NOW)).kind).toBe('absent');
    expect((await lyrics.read('a', NOW)).kind).toBe('found');
    expect(await lyrics.clear()).toBe(true);
    expect(await lyrics.stats()).toEqual({ count: 0, bytes: 0 });
    expect((await lyrics.read('a', NOW)).kind).toBe('absent');
  });
});

describe('nothing found', () => {
  it.each([
    ['just saved', 0, 'nothing-found'],
    ['a moment before the day is over', NOTHING_FOUND_LIFETIME_MS - 1, 'nothing-found'],
    ['a day later', NOTHING_FOUND_LIFETIME_MS, 'absent'],
    ['a week later', 7 * NOTHING_FOUND_LIFETIME_MS, 'absent'],
  ])('read %s: %s', async (_name, later, kind) => {
    const lyrics = await library();
    await lyrics.saveNothingFound('track', NOW);
    expect((await lyrics.read('track', NOW + later)).kind).toBe(kind);
  });

  it('an expired entry is gone after it was read', async () => {
    const lyrics = await library();
    await lyrics.saveNothingFound('track', NOW);
    await lyrics.read('track', NOW + NOTHING_FOUND_LIFETIME_MS);
    expect(await rawKeys()).toEqual([]);
    // Reading again long before the old expiry cannot bring it back.
    expect((await lyrics.read('track', NOW)).kind).toBe('absent');
  });

  it('a read does not stretch the day', async () => {
    const lyrics = await library();
    await lyrics.saveNothingFound('track', NOW);
    await lyrics.read('track', NOW + 20 * HOUR);
    expect((await lyrics.read('track', NOW + 24 * HOUR)).kind).toBe('absent');
  });
});

describe('the bound', () => {
  it('drops the least recently used entry, counting reads as uses', async () => {
    const lyrics = await library({ maxEntries: 3 });
    await lyrics.save('a', automatic(record(1)), NOW + 1);
    await lyrics.save('b', automatic(record(2)), NOW + 2);
    await lyrics.saveNothingFound('c', NOW + 3);
    await lyrics.read('a', NOW + 4);
    await lyrics.save('d', automatic(record(4)), NOW + 5);
    expect((await rawKeys()).sort()).toEqual(['a', 'c', 'd']);
    await lyrics.save('e', automatic(record(5)), NOW + 6);
    expect((await rawKeys()).sort()).toEqual(['a', 'd', 'e']);
  });

  it('keeps the entry just saved even when the clock went back', async () => {
    const lyrics = await library({ maxEntries: 2 });
    await lyrics.save('a', automatic(record(1)), NOW + 10);
    await lyrics.save('b', automatic(record(2)), NOW + 20);
    await lyrics.save('c', automatic(record(3)), NOW);
    expect((await rawKeys()).sort()).toEqual(['b', 'c']);
  });

  it(`holds at most ${MAX_LIBRARY_ENTRIES} entries by default`, async () => {
    const full = Array.from({ length: MAX_LIBRARY_ENTRIES }, (_, index) => {
      const row = nothingFoundRow(`track-${index}`, NOW);
      return { ...row, lastUsedAt: NOW + index };
    });
    await writeRaw(full);
    const lyrics = await library();
    await lyrics.save('newcomer', automatic(record(1)), NOW + MAX_LIBRARY_ENTRIES);
    expect((await lyrics.stats())?.count).toBe(MAX_LIBRARY_ENTRIES);
    expect((await lyrics.read('track-0', NOW)).kind).toBe('absent');
    expect((await lyrics.read('track-1', NOW)).kind).toBe('nothing-found');
    expect((await lyrics.read('newcomer', NOW)).kind).toBe('found');
    // Five thousand rows take seconds on a busy two-core machine: a limit for a hang, not a measure.
  }, 60_000);
});

describe('stats', () => {
  it('counts the entries and sums their serialised size', async () => {
    const lyrics = await library();
    expect(await lyrics.stats()).toEqual({ count: 0, bytes: 0 });
    await lyrics.save('a', automatic(record(1)), NOW);
    await lyrics.saveNothingFound('b', NOW);
    const database = await openDB(LIBRARY_DATABASE);
    const rows = (await database.getAll('entries')) as Record<string, unknown>[];
    database.close();
    const stats = await lyrics.stats();
    expect(stats?.count).toBe(2);
    // Each row carries the UTF-8 length of its own JSON, and the stats add those up.
    const sizes = rows.map(({ bytes: _size, ...row }) => new TextEncoder().encode(JSON.stringify(row)).length);
    expect(rows.map((row) => row['bytes'])).toEqual(sizes);
    expect(stats?.bytes).toBe(sizes[0]! + sizes[1]!);
    expect(stats?.bytes).toBeGreaterThan(JSON.stringify(record(1)).length);
  });
});

describe('a broken entry', () => {
  const good = { key: 'good', kind: 'nothing-found', savedAt: NOW, expiresAt: NOW + HOUR, lastUsedAt: NOW, bytes: 1 };
  const lyricsRow = {
    key: 'broken',
    kind: 'lyrics',
    record: record(1),
    candidates: [],
    choice: 'automatic',
    savedAt: NOW,
    lastUsedAt: NOW,
    bytes: 1,
  };
  const withLines = (wordLines: unknown[]): Record<string, unknown> => ({
    ...lyricsRow,
    record: { ...record(1), wordLines },
  });
  it.each<[string, Record<string, unknown>]>([
    ['of an unknown kind', { ...lyricsRow, kind: 'failure' }],
    ['without a record', { ...lyricsRow, record: undefined }],
    ['whose record lacks its names', { ...lyricsRow, record: { id: 1, plainLyrics: 'x' } }],
    ['whose lines have times that are text', withLines([{ time: '1', text: 'x' }])],
    ['whose words are not a list', withLines([{ time: 1, text: 'x', words: 'x' }])],
    ['whose words have no text', withLines([{ time: 1, text: 'x', words: [{ time: 1 }] }])],
    ['whose recordings are not a list', { ...lyricsRow, candidates: { 0: record(1) } }],
    ['with too many recordings', { ...lyricsRow, candidates: Array.from({ length: 21 }, (_, index) => record(index)) }],
    ['with a choice nobody makes', { ...lyricsRow, choice: 'guessed' }],
    ['without a save time', { ...lyricsRow, savedAt: 'yesterday' }],
    ['"nothing found" without an expiry', { ...good, key: 'broken', expiresAt: null }],
  ])('reads as absent when it is %s, and is dropped', async (_name, row) => {
    await writeRaw([good, row]);
    const lyrics = await library();
    expect(await lyrics.read('broken', NOW)).toEqual({ kind: 'absent' });
    expect(await rawKeys()).toEqual(['good']);
    expect((await lyrics.read('good', NOW)).kind).toBe('nothing-found');
    // Saving again works: the run's network answer replaces it.
    expect(await lyrics.save('broken', automatic(record(2)), NOW)).toEqual({ ok: true });
  });
});

describe('a full store', () => {
  function refusePuts(): void {
    vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(() => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    });
  }

  it('a save answers "quota" and leaves the entry it would have replaced', async () => {
    const lyrics = await library();
    await lyrics.save('track', automatic(record(1)), NOW);
    refusePuts();
    expect(await lyrics.save('track', automatic(record(2)), NOW + 1)).toEqual({ ok: false, reason: 'quota' });
    expect(await lyrics.saveNothingFound('other', NOW + 1)).toEqual({ ok: false, reason: 'quota' });
    vi.restoreAllMocks();
    const reading = await lyrics.read('track', NOW + 2);
    expect(reading.kind === 'found' && reading.entry.record.id).toBe(1);
    expect(await rawKeys()).toEqual(['track']);
  });

  it('a read still answers when its use cannot be written down', async () => {
    const lyrics = await library();
    await lyrics.save('track', automatic(record(1)), NOW);
    refusePuts();
    const reading = await lyrics.read('track', NOW + HOUR);
    expect(reading.kind === 'found' && reading.entry.record.id).toBe(1);
  });

  it('a quota error raised as the transaction aborts is still told apart', async () => {
    const lyrics = await library();
    // Real engines report a full disk on commit: the request fails with AbortError, the transaction with the quota.
    vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore) {
      const transaction = this.transaction;
      Object.defineProperty(transaction, 'error', { value: new DOMException('full', 'QuotaExceededError') });
      transaction.abort();
      throw new DOMException('aborted', 'AbortError');
    });
    expect(await lyrics.save('track', automatic(record(1)), NOW)).toEqual({ ok: false, reason: 'quota' });
  });
});

describe('no store', () => {
  it.each<[string, () => unknown]>([
    ['IndexedDB is missing', () => undefined],
    [
      'opening is refused at once, as in a private mode',
      () => ({
        open: () => {
          throw new DOMException('denied', 'SecurityError');
        },
      }),
    ],
  ])('opening answers "unavailable" when %s', async (_name, factory) => {
    vi.stubGlobal('indexedDB', factory());
    const opening = await openLyricLibrary();
    expect(opening.kind).toBe('unavailable');
  });

  it('opening answers "unavailable" when the store on disk is newer than this page', async () => {
    const newer = await openDB(LIBRARY_DATABASE, LIBRARY_MIGRATIONS.length + 1);
    newer.close();
    expect(await openLyricLibrary()).toEqual({ kind: 'unavailable', reason: 'VersionError' });
  });

  it('opening answers "unavailable" while an older connection blocks the upgrade', async () => {
    const older = await openDB(LIBRARY_DATABASE, 1, {
      upgrade: (database) => database.createObjectStore('entries', { keyPath: 'key' }),
    });
    // An older page that never lets go of its connection.
    older.addEventListener('versionchange', (event) => event.stopImmediatePropagation());
    const next: Migration = () => undefined;
    const opening = await openLyricLibrary({ migrations: [...LIBRARY_MIGRATIONS, next] });
    expect(opening).toEqual({ kind: 'unavailable', reason: 'an older connection blocks the upgrade' });
    older.close();
    // Once the late connection was let in and closed again, nothing blocks a newer version.
    const blocked = vi.fn();
    const newest = await openDB(LIBRARY_DATABASE, 3, { blocked });
    expect(blocked).not.toHaveBeenCalled();
    newest.close();
  });

  it('after the connection is taken away every operation answers instead of throwing', async () => {
    const lyrics = await library();
    await lyrics.save('track', automatic(record(1)), NOW);
    const newer = await openDB(LIBRARY_DATABASE, LIBRARY_MIGRATIONS.length + 1);
    expect(await lyrics.read('track', NOW)).toEqual({ kind: 'absent' });
    expect(await lyrics.save('track', automatic(record(2)), NOW)).toEqual({ ok: false, reason: 'failed' });
    expect(await lyrics.saveNothingFound('track', NOW)).toEqual({ ok: false, reason: 'failed' });
    expect(await lyrics.remove('track')).toBe(false);
    expect(await lyrics.stats()).toBeNull();
    expect(await lyrics.clear()).toBe(false);
    newer.close();
  });
});

describe('the schema', () => {
  it('opens a store made by the first version and runs only the steps it has not seen', async () => {
    // The first version's layout, made by hand.
    const first = await openDB(LIBRARY_DATABASE, 1, {
      upgrade: (database) => {
        const entries = database.createObjectStore('entries', { keyPath: 'key' });
        entries.createIndex('lastUsedAt', 'lastUsedAt');
        entries.createIndex('bytes', 'bytes');
      },
    });
    await first.put('entries', { ...nothingFoundRow('old', NOW) });
    first.close();

    const seen: number[] = [];
    const second: Migration = (database, transaction) => {
      seen.push(database.version);
      transaction.objectStore('entries').createIndex('kind', 'kind');
    };
    const lyrics = await library({ migrations: [...LIBRARY_MIGRATIONS, second] });
    expect(seen).toEqual([2]);
    expect((await lyrics.read('old', NOW)).kind).toBe('nothing-found');
    await lyrics.save('new', automatic(record(1)), NOW);
    lyrics.close();

    const upgraded = await openDB(LIBRARY_DATABASE);
    expect(upgraded.version).toBe(2);
    expect([...upgraded.transaction('entries').store.indexNames].sort()).toEqual(['bytes', 'kind', 'lastUsedAt']);
    expect(await upgraded.getAllKeysFromIndex('entries', 'kind', 'lyrics')).toEqual(['new']);
    upgraded.close();
  });

  it('a new database runs every step', async () => {
    const lyrics = await library();
    expect(await lyrics.save('track', automatic(record(1)), NOW)).toEqual({ ok: true });
    lyrics.close();
    const made = await openDB(LIBRARY_DATABASE);
    expect(made.version).toBe(LIBRARY_MIGRATIONS.length);
    expect([...made.transaction('entries').store.indexNames].sort()).toEqual(['bytes', 'lastUsedAt']);
    made.close();
  });
});
