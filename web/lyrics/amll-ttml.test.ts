import { describe, expect, it } from 'vitest';
import { fetchAmllTtml, type AmllIndexCache } from './amll-ttml';
import {
  endlessAnswer,
  fakeFetcher,
  manualTimeouts,
  never,
  settleUntil,
  type FakeReply,
} from './fixtures/sources/fakes';
import { lineEndingAt, ttmlDocument } from './fixtures/sources/ttml-documents';
import type { TrackQuery } from './model';
import { track } from './fixtures/sources/records';

const BASE = 'https://amll.test/db/';
const INDEX_PATH = '/db/metadata/raw-lyrics-index.jsonl';

interface Entry {
  title?: string;
  artist?: string;
  album?: string;
  file: string;
}

function indexText(entries: Entry[]): string {
  return entries
    .map(({ title = 'Song', artist = 'Artist', album, file }) => {
      const metadata: [string, string[]][] = [
        ['musicName', [title]],
        ['artists', [artist]],
      ];
      if (album !== undefined) metadata.push(['album', [album]]);
      return JSON.stringify({ metadata, rawLyricFile: file });
    })
    .join('\n\n');
}

const FITTING = ttmlDocument([lineEndingAt(150)], 201);

/** A fake database: the index as given, and the lyric files by name. */
function database(index: string | (() => FakeReply | Promise<FakeReply>), files: Record<string, FakeReply> = {}) {
  return fakeFetcher((url) => {
    if (url.pathname === INDEX_PATH) return typeof index === 'string' ? { body: index } : index();
    const name = url.pathname.replace('/db/raw-lyrics/', '');
    return files[name] ?? { status: 404 };
  });
}

function lookUp(playing: TrackQuery, service: ReturnType<typeof database>, cache: AmllIndexCache, signal?: AbortSignal) {
  const timeouts = manualTimeouts();
  return fetchAmllTtml(playing, signal ?? new AbortController().signal, service.fetcher, {
    baseAddress: BASE,
    indexCache: cache,
    timeout: timeouts.timeout,
  });
}

describe('choosing index entries', () => {
  it('tries the last three entries naming the track, the last one first', async () => {
    const service = database(
      indexText([
        { file: 'a.ttml' },
        { title: 'Other', file: 'other.ttml' },
        { file: 'b.ttml', artist: 'ARTIST feat. Guest' },
        { file: 'c.ttml' },
        { file: 'd.ttml', title: 'song!' },
        { file: 'e.ttml', artist: 'Someone' },
      ]),
    );
    expect(await lookUp(track({ artist: 'Artist & Friend' }), service, { load: null })).toBeNull();
    expect(service.paths()).toEqual([INDEX_PATH, '/db/raw-lyrics/d.ttml', '/db/raw-lyrics/c.ttml', '/db/raw-lyrics/b.ttml']);
  });

  it('compares the title as the player reports it, decorations included', async () => {
    const service = database(indexText([{ file: 'a.ttml' }]));
    await lookUp(track({ title: 'Song (Official Video)' }), service, { load: null });
    expect(service.paths()).toEqual([INDEX_PATH]);
  });

  it.each(['../x.ttml', 'a/b.ttml', '..%2Fx.ttml', 'x.ttml?raw=1', '.ttml', 'a.b.ttml', 'x.ttml.png', 'x y.ttml', 42])(
    'never requests the file name %s',
    async (unsafe) => {
      const index = [
        JSON.stringify({ metadata: [['musicName', ['Song']], ['artists', ['Artist']]], rawLyricFile: 'good_1-2.ttml' }),
        JSON.stringify({ metadata: [['musicName', ['Song']], ['artists', ['Artist']]], rawLyricFile: unsafe }),
      ].join('\n');
      const service = database(index);
      await lookUp(track(), service, { load: null });
      expect(service.paths()).toEqual([INDEX_PATH, '/db/raw-lyrics/good_1-2.ttml']);
    },
  );
});

describe('the shared index', () => {
  it('serves two lookups started during one load with one request, and later ones from memory', async () => {
    let answer: (reply: FakeReply) => void = () => undefined;
    const service = database(() => new Promise<FakeReply>((resolve) => (answer = resolve)));
    const cache: AmllIndexCache = { load: null };
    const first = lookUp(track(), service, cache);
    const second = lookUp(track(), service, cache);
    await settleUntil(() => service.requests.length === 1);
    answer({ body: indexText([{ file: 'x.ttml' }]) });
    await Promise.all([first, second]);
    await lookUp(track(), service, cache);
    expect(service.paths().filter((path) => path === INDEX_PATH)).toHaveLength(1);
  });

  it.each([
    ['a 404', () => ({ status: 404 }), 'Word catalog unavailable'],
    ['an index over 10,000,000 characters', () => ({ body: '\n'.repeat(10_000_001) }), 'Word catalog too large'],
    ['a line that is not JSON', () => ({ body: `${indexText([{ file: 'a.ttml' }])}\n{oops` }), 'JSON'],
  ])('fails on %s and loads again on the next call', async (_name, failing, text) => {
    let calls = 0;
    const service = database(() => (++calls === 1 ? failing() : { body: indexText([{ file: 'a.ttml' }]) }), {
      'a.ttml': { body: FITTING },
    });
    const cache: AmllIndexCache = { load: null };
    await expect(lookUp(track(), service, cache)).rejects.toThrow(text);
    expect(await lookUp(track(), service, cache)).toMatchObject({ id: -1 });
    expect(calls).toBe(2);
  });

  it('loads an index of exactly 10,000,000 characters', async () => {
    const entry = JSON.stringify({ metadata: [['musicName', ['Other']], ['artists', ['Artist']]], rawLyricFile: 'o.ttml' });
    const service = database(entry + ' '.repeat(10_000_000 - entry.length));
    const cache: AmllIndexCache = { load: null };
    expect(await lookUp(track(), service, cache)).toBeNull();
    await expect(cache.load).resolves.toHaveLength(1);
  });

  it('keeps loading when the lookup is cancelled, limits the load to 15 s, and then fails with the reason', async () => {
    let answer: (reply: FakeReply) => void = () => undefined;
    const service = database(() => new Promise<FakeReply>((resolve) => (answer = resolve)));
    const timeouts = manualTimeouts();
    const controller = new AbortController();
    const cache: AmllIndexCache = { load: null };
    const result = fetchAmllTtml(track(), controller.signal, service.fetcher, {
      baseAddress: BASE,
      indexCache: cache,
      timeout: timeouts.timeout,
    });
    await settleUntil(() => service.requests.length === 1);
    controller.abort('track changed');
    expect(service.requests[0]?.signal?.aborted).toBe(false);
    expect(timeouts.limits).toEqual([15_000]);
    // No entry names the track, so no file request could carry the cancellation instead.
    answer({ body: indexText([{ title: 'Other', file: 'a.ttml' }]) });
    await expect(result).rejects.toBe('track changed');
    expect(service.paths()).toEqual([INDEX_PATH]);
    await expect(cache.load).resolves.toHaveLength(1);
  });
});

describe('accepting a lyric file', () => {
  it('answers the track as the record, with the parsed word lines', async () => {
    const service = database(indexText([{ file: 'a.ttml' }, { title: 'Other', file: 'o.ttml' }, { file: 'b.ttml' }]), {
      'b.ttml': { body: FITTING },
    });
    const playing = track({ album: 'Album' });
    const record = await lookUp(playing, service, { load: null });
    expect(record).toMatchObject({
      id: -3,
      trackName: 'Song',
      artistName: 'Artist',
      albumName: 'Album',
      duration: 200,
      instrumental: false,
      syncedLyrics: null,
      provider: 'AMLL TTML',
    });
    expect(record?.wordLines?.[0]).toMatchObject({ time: 148, end: 150, text: 'Hello world' });
  });

  it.each([
    ['a document 3 s longer', ttmlDocument([lineEndingAt(150)], 203), '', true],
    ['a document 3.5 s shorter', ttmlDocument([lineEndingAt(150)], 196.5), 'Album', false],
    ['a line ending 1.5 s after the track', ttmlDocument([lineEndingAt(201.5)], 200), '', true],
    ['a line ending 2 s after the track', ttmlDocument([lineEndingAt(202)], 200), '', true],
    ['a line ending 2.5 s after the track', ttmlDocument([lineEndingAt(202.5)], 200), '', false],
    ['no duration, and the album matches', ttmlDocument([lineEndingAt(150)]), 'ALBUM (Deluxe)!', true],
    ['no duration, and another album', ttmlDocument([lineEndingAt(150)]), 'Other Album', false],
    ['no duration, and no album playing', ttmlDocument([lineEndingAt(150)]), '', false, ''],
    ['no word-timed line at all', ttmlDocument([], 200), '', false],
  ])('%s: accepted %s', async (_name, document, album, accepted, entryAlbum = 'Album (Deluxe)') => {
    const service = database(indexText([{ file: 'a.ttml', album: entryAlbum }]), { 'a.ttml': { body: document } });
    const record = await lookUp(track({ album }), service, { load: null });
    expect(record !== null).toBe(accepted);
  });

  it('skips a file that is not there and takes the next entry', async () => {
    const service = database(indexText([{ file: 'older.ttml' }, { file: 'missing.ttml' }]), {
      'older.ttml': { body: FITTING },
    });
    expect(await lookUp(track(), service, { load: null })).toMatchObject({ id: -1 });
  });

  it.each([
    ['a network failure', 'Failed to fetch'],
    ['a document the TTML reader refuses', 'Unsupported TTML document.'],
  ])('ends the whole call on %s without trying the other entries', async (name, text) => {
    const service = fakeFetcher((url) => {
      if (url.pathname === INDEX_PATH) return { body: indexText([{ file: 'older.ttml' }, { file: 'newer.ttml' }]) };
      if (name === 'a network failure') throw new TypeError('Failed to fetch');
      return { body: '<!DOCTYPE tt><tt/>' };
    });
    await expect(lookUp(track(), service, { load: null })).rejects.toThrow(text);
    expect(service.paths()).toEqual([INDEX_PATH, '/db/raw-lyrics/newer.ttml']);
  });

  it('fails with a TimeoutError when a file is not answered in 10 s, and with the reason when cancelled', async () => {
    const index = indexText([{ file: 'a.ttml' }]);
    const timeouts = manualTimeouts();
    const cache: AmllIndexCache = { load: null };
    const slow = fakeFetcher((url) => (url.pathname === INDEX_PATH ? { body: index } : never()));
    const options = { baseAddress: BASE, indexCache: cache, timeout: timeouts.timeout };

    const timedOut = fetchAmllTtml(track(), new AbortController().signal, slow.fetcher, options);
    await settleUntil(() => slow.requests.length === 2);
    expect(timeouts.limits).toEqual([15_000, 10_000]);
    timeouts.expire();
    await expect(timedOut).rejects.toMatchObject({ name: 'TimeoutError' });

    const controller = new AbortController();
    const cancelled = fetchAmllTtml(track(), controller.signal, slow.fetcher, options);
    await settleUntil(() => slow.requests.length === 3);
    controller.abort('track changed');
    await expect(cancelled).rejects.toBe('track changed');
  });
});

describe('bounded answers', () => {
  it('stops reading a never-ending index past 30,000,000 bytes, fails, and loads again next time', async () => {
    const endless = endlessAnswer(1_000_000);
    const service = fakeFetcher(() => endless.response);
    const cache: AmllIndexCache = { load: null };
    await expect(lookUp(track(), service, cache)).rejects.toThrow(new Error('Word catalog too large'));
    expect(endless.pulled).toBeLessThanOrEqual(31_000_000);
    expect(endless.cancelled).toBe(true);
    await settleUntil(() => cache.load === null);
  });

  it('stops reading a never-ending lyric file past 6,000,000 bytes and fails', async () => {
    const endless = endlessAnswer(1_000_000);
    const service = fakeFetcher((url) =>
      url.pathname === INDEX_PATH ? { body: indexText([{ file: 'a.ttml' }, { file: 'b.ttml' }]) } : endless.response,
    );
    await expect(lookUp(track(), service, { load: null })).rejects.toThrow(new Error('Word catalog file too large'));
    expect(endless.pulled).toBeLessThanOrEqual(7_000_000);
    expect(endless.cancelled).toBe(true);
    expect(service.paths()).toEqual([INDEX_PATH, '/db/raw-lyrics/b.ttml']);
  });
});
