import { describe, expect, test } from 'vitest';
import { fakeFetcher, json } from '../../lyrics/fixtures/sources/fakes';
import { record, track } from '../../lyrics/fixtures/sources/records';
import type { HostBridge } from '../host-bridge';
import {
  MALFORMED_CATALOG_ANSWER_TEXT,
  amllTtmlSource,
  hostCatalogCall,
  hostCatalogSource,
  liriqoSource,
  lrclibSource,
} from './lyric-sources';

describe('the source wrappers', () => {
  test("LRCLIB answers its record through the one shape, and its recordings and progress besides", async () => {
    const exact = record({ id: 7 });
    const other = record({ id: 8, duration: 230 });
    const service = fakeFetcher((url) => (url.pathname === '/api/get' ? json(exact) : json([other])));
    const source = lrclibSource({
      fetcher: service.fetcher,
      baseAddress: 'https://lrclib.test',
      delay: async () => undefined,
      waitDeadline: { at: 0 },
    });
    const signal = new AbortController().signal;

    expect(await source.lookUp(track(), signal)).toMatchObject({ id: 7 });
    const progress: string[] = [];
    const result = await source.lookUpRecordings(track(), signal, (text) => progress.push(text));
    expect(result.candidates.map((found) => found.id)).toEqual([7, 8]);
    expect(progress).toEqual([
      'Looking up exact recording\u2026',
      'Matching browser/player metadata\u2026',
      'Searching for genuine word timings\u2026',
    ]);
    expect(service.requests.every((request) => request.signal !== undefined)).toBe(true);
  });

  test('AMLL and LiriQo are asked at their own addresses with the run signal', async () => {
    const service = fakeFetcher(() => ({ status: 404 }));
    const signal = new AbortController().signal;
    await expect(
      amllTtmlSource(service.fetcher, { baseAddress: 'https://amll.test/', indexCache: { load: null } }).lookUp(
        track(),
        signal,
      ),
    ).rejects.toThrow('Word catalog unavailable');
    await expect(liriqoSource(service.fetcher, { baseAddress: 'https://liriqo.test' }).lookUp(track(), signal)).rejects.toThrow(
      'LiriQo lookup failed (HTTP 404).',
    );
    expect(service.requests.map((request) => `${request.url.host}${request.url.pathname}`)).toEqual([
      'amll.test/metadata/raw-lyrics-index.jsonl',
      'liriqo.test/v1/lyrics',
    ]);
    // The index load outlives one lookup, so only the lyric request carries the run's signal.
    expect(service.requests[1]?.signal).toBeDefined();
  });
});

describe('the catalogs through the host', () => {
  function host(reply: (command: string, args: Record<string, unknown> | undefined) => Promise<unknown>) {
    const calls: [string, Record<string, unknown> | undefined][] = [];
    const bridge: HostBridge = {
      invoke: (command, args) => {
        calls.push([command, args]);
        return reply(command, args);
      },
    };
    return { bridge, calls };
  }

  test('sends lyric_catalog with the source and the track, and reads the answer', async () => {
    const { bridge, calls } = host(async () => ({ status: 404, body: '' }));
    const query = { source: 'lrcmux' as const, title: 'Song', artist: 'Artist', album: 'Album', duration: 200 };
    expect(await hostCatalogCall(bridge)(query)).toEqual({ status: 404, body: '' });
    expect(calls).toEqual([['lyric_catalog', query]]);
  });

  test.each([null, 'text', { status: '200', body: '' }, { status: 200 }])(
    'refuses an answer of another shape: %j',
    async (reply) => {
      const { bridge } = host(async () => reply);
      await expect(
        hostCatalogCall(bridge)({ source: 'lrcmux', title: 'Song', artist: 'Artist', album: '', duration: 200 }),
      ).rejects.toThrow(MALFORMED_CATALOG_ANSWER_TEXT);
    },
  );

  test("the chain asks both catalogs and sums the host's own texts up unchanged", async () => {
    const { bridge, calls } = host(() => Promise.reject('Catalog requests busy'));
    const source = hostCatalogSource(bridge);
    await expect(source?.lookUp(track(), new AbortController().signal)).rejects.toThrow(
      'lrcmux: Catalog requests busy; betterlyrics: Catalog requests busy',
    );
    expect(calls.map(([, args]) => args?.['source'])).toEqual(['lrcmux', 'betterlyrics']);
    expect(hostCatalogSource(null)).toBeNull();
  });
});
