import { describe, expect, it } from 'vitest';
import { createCatalogChain, type CatalogAnswer, type CatalogQuery } from './catalog-chain';
import { settleUntil } from './fixtures/sources/fakes';
import { lineEndingAt, ttmlDocument } from './fixtures/sources/ttml-documents';
import type { TrackQuery } from './model';
import { track as baseTrack } from './fixtures/sources/records';

function track(overrides: Partial<TrackQuery> = {}): TrackQuery {
  return baseTrack({ album: 'Album', ...overrides });
}

const LRCMUX_FOUND: CatalogAnswer = {
  status: 200,
  body: JSON.stringify({
    track: { title: 'Song', artist: 'Artist', duration: 200 },
    meta: { level: 'word', source: { name: 'Upstream' } },
    lines: [{ text: 'Hi', start: 1000, end: 2000, words: [{ text: 'Hi', start: 1000, end: 2000 }] }],
  }),
};
const BETTER_FOUND: CatalogAnswer = { status: 200, body: JSON.stringify({ ttml: ttmlDocument([lineEndingAt(150)], 200), score: 0.95 }) };
const NOT_FOUND: CatalogAnswer = { status: 404, body: '' };

type Reply = CatalogAnswer | string | Error;

/** A fake host answering each catalog from a table; a text reply is the host's error text. */
function fakeHost(replies: Partial<Record<CatalogQuery['source'], Reply>>) {
  const calls: CatalogQuery[] = [];
  const callCatalog = async (query: CatalogQuery): Promise<CatalogAnswer> => {
    calls.push(query);
    const reply = replies[query.source] ?? NOT_FOUND;
    if (typeof reply === 'string' || reply instanceof Error) throw reply;
    return reply;
  };
  return { calls, chain: createCatalogChain(callCatalog) };
}

const signal = (): AbortSignal => new AbortController().signal;

describe('lookUpCatalogs', () => {
  it('asks lrcmux with the track fields and stops at its record', async () => {
    const { calls, chain } = fakeHost({ lrcmux: LRCMUX_FOUND, betterlyrics: BETTER_FOUND });
    expect(await chain.lookUpCatalogs(track(), signal())).toMatchObject({ id: -1000003, provider: 'lrcmux \u00b7 Upstream' });
    expect(calls).toEqual([{ source: 'lrcmux', title: 'Song', artist: 'Artist', album: 'Album', duration: 200 }]);
  });

  it.each<[string, Reply, Reply, number | null, string | null]>([
    ['lrcmux 404, Better Lyrics found', NOT_FOUND, BETTER_FOUND, -1000004, null],
    ['lrcmux failed, Better Lyrics found', 'Catalog request failed or timed out', BETTER_FOUND, -1000004, null],
    ['lrcmux 500, Better Lyrics 404', { status: 500, body: '' }, NOT_FOUND, null, 'lrcmux HTTP 500'],
    [
      'lrcmux 404, Better Lyrics score 0.85',
      NOT_FOUND,
      { status: 200, body: JSON.stringify({ ttml: ttmlDocument([lineEndingAt(150)], 200), score: 0.85 }) },
      null,
      null,
    ],
    ['both 404', NOT_FOUND, NOT_FOUND, null, null],
    [
      'lrcmux 503, Better Lyrics busy',
      { status: 503, body: '' },
      'Catalog requests busy',
      null,
      'lrcmux HTTP 503; betterlyrics: Catalog requests busy',
    ],
    ['lrcmux not JSON', { status: 200, body: 'oops' }, NOT_FOUND, null, 'lrcmux: SyntaxError: '],
    [
      'Better Lyrics with a TTML document the reader refuses',
      NOT_FOUND,
      { status: 200, body: JSON.stringify({ ttml: '<!DOCTYPE x><tt/>' }) },
      null,
      'betterlyrics: Error: Unsupported TTML document.',
    ],
  ])('%s', async (_name, lrcmux, betterlyrics, id, error) => {
    const { chain } = fakeHost({ lrcmux, betterlyrics });
    const result = chain.lookUpCatalogs(track(), signal());
    if (error === null) expect((await result)?.id ?? null).toBe(id);
    else await expect(result).rejects.toThrow(error);
  });

  it('never asks for a track of unknown length', async () => {
    const { calls, chain } = fakeHost({ lrcmux: LRCMUX_FOUND });
    expect(await chain.lookUpCatalogs(track({ duration: 0 }), signal())).toBeNull();
    expect(calls).toEqual([]);
  });

  it('answers a track found before from its cache, and asks again when the length differs by 1 s', async () => {
    const { calls, chain } = fakeHost({ lrcmux: LRCMUX_FOUND });
    const first = await chain.lookUpCatalogs(track(), signal());
    expect(await chain.lookUpCatalogs(track({ id: 'another-player' }), signal())).toBe(first);
    expect(calls).toHaveLength(1);
    await chain.lookUpCatalogs(track({ duration: 201 }), signal());
    expect(calls).toHaveLength(2);
  });

  it('keeps no misses, and only the 8 newest records', async () => {
    const { calls, chain } = fakeHost({ lrcmux: LRCMUX_FOUND });
    const missed = track({ title: 'Missing' });
    await chain.lookUpCatalogs(missed, signal());
    await chain.lookUpCatalogs(missed, signal());
    expect(calls).toHaveLength(4);

    const albums = Array.from({ length: 9 }, (_, i) => track({ album: `Album ${i}` }));
    const [oldest, ...newer] = albums;
    if (oldest === undefined) throw new Error('no albums');
    for (const playing of albums.slice(0, 8)) await chain.lookUpCatalogs(playing, signal());
    // A hit does not make the oldest entry young again.
    await chain.lookUpCatalogs(oldest, signal());
    expect(calls).toHaveLength(12);
    await chain.lookUpCatalogs(albums[8] ?? oldest, signal());
    for (const playing of newer) await chain.lookUpCatalogs(playing, signal());
    expect(calls).toHaveLength(13);
    await chain.lookUpCatalogs(oldest, signal());
    expect(calls).toHaveLength(14);
  });

  it('waits for a call in flight when cancelled, then discards its answer and asks nothing more', async () => {
    let answer: (reply: CatalogAnswer) => void = () => undefined;
    const calls: CatalogQuery[] = [];
    const chain = createCatalogChain((query) => {
      calls.push(query);
      return new Promise((resolve) => (answer = resolve));
    });
    const controller = new AbortController();
    const result = chain.lookUpCatalogs(track(), controller.signal);
    await settleUntil(() => calls.length === 1);
    controller.abort('track changed');
    answer(LRCMUX_FOUND);
    await expect(result).rejects.toBe('track changed');
    expect(calls).toHaveLength(1);

    // The discarded record was not kept either.
    const again = chain.lookUpCatalogs(track(), signal());
    await settleUntil(() => calls.length === 2);
    answer(NOT_FOUND);
    await settleUntil(() => calls.length === 3);
    answer(NOT_FOUND);
    expect(await again).toBeNull();
  });

  it('fails with the reason of a lookup cancelled before it began', async () => {
    const { calls, chain } = fakeHost({});
    await expect(chain.lookUpCatalogs(track(), AbortSignal.abort('gone'))).rejects.toBe('gone');
    expect(calls).toEqual([]);
  });

  it('fails with the reason, not a note, when a call fails after the lookup was cancelled', async () => {
    const controller = new AbortController();
    const chain = createCatalogChain(async () => {
      controller.abort('track changed');
      throw 'Catalog requests busy';
    });
    await expect(chain.lookUpCatalogs(track(), controller.signal)).rejects.toBe('track changed');
  });
});
