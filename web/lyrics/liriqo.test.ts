import { describe, expect, it } from 'vitest';
import { endlessAnswer, fakeFetcher, json, manualTimeouts, never, settleUntil } from './fixtures/sources/fakes';
import { lineEndingAt, ttmlDocument } from './fixtures/sources/ttml-documents';
import { fetchLiriqo, liriqoLineRecord, liriqoWordRecord, MAX_DOCUMENTS_PER_ANSWER } from './liriqo';
import type { TrackQuery } from './model';
import { track } from './fixtures/sources/records';

const METADATA = { title: 'Song', artist: 'Artist', album: 'Album', duration: 200 };
const WORD_TTML = ttmlDocument([lineEndingAt(150)], 200);
const TIMED_WITH_WORDS = [
  { id: 'l1', text: 'Hello world', start: 1000, end: 2000, words: [{ text: 'Hello ', start: 1000, end: 1500 }, { text: 'world', start: 1500, end: 2000 }] },
];

function answer(root: Record<string, unknown>) {
  return { metadata: METADATA, ...root };
}

describe('liriqoWordRecord', () => {
  it('reads the TTML of a word track object into a record of the service metadata', () => {
    const record = liriqoWordRecord(
      answer({ primary: { syncLevel: 'word', ttml: WORD_TTML, upstreamProvider: 'Upstream', provider: 'Own' } }),
      track(),
    );
    expect(record).toMatchObject({
      id: -1000001,
      trackName: 'Song',
      artistName: 'Artist',
      albumName: 'Album',
      duration: 200,
      instrumental: false,
      syncedLyrics: null,
      provider: 'LiriQo \u00b7 Upstream',
    });
    expect(record?.wordLines?.[0]?.words).toHaveLength(2);
  });

  it('never reads words from a track object that says its word timing is not native', () => {
    const root = answer({
      primary: { syncLevel: 'word', nativeWordTiming: false, ttml: WORD_TTML, timed: TIMED_WITH_WORDS },
    });
    expect(liriqoWordRecord(root, track())).toBeNull();
  });

  it('falls back to timed lines, taking missing words from the table by line id', () => {
    const root = answer({
      primary: { syncLevel: 'line', ttml: WORD_TTML, provider: 'Skipped' },
      tracks: [
        null,
        {
          syncLevel: 'syllable',
          nativeRichsync: true,
          ttml: '<not xml',
          timed: [
            { id: 7, text: 'Hello world', start: 1000, end: 2000 },
            { id: 8, text: 'Again', start: 3000, end: 4000, words: null },
          ],
          words: {
            7: [{ text: 'Hello', start: 1000, end: 1500 }, { text: 'world', start: 1500, end: 2000 }],
            8: [{ text: 'Again', start: 3000, end: 4000 }],
          },
          provider: 'Richsync',
        },
      ],
    });
    const record = liriqoWordRecord(root, track());
    expect(record?.provider).toBe('LiriQo \u00b7 Richsync');
    expect(record?.wordLines).toEqual([
      { time: 1, end: 2, text: 'Hello world', words: [{ time: 1, end: 1.5, text: 'Hello' }, { time: 1.5, end: 2, text: 'world' }] },
      { time: 3, end: 4, text: 'Again', words: [{ time: 3, end: 4, text: 'Again' }] },
    ]);
  });

  it('does not read timed lines unless the words are marked native', () => {
    const root = answer({ primary: { syncLevel: 'word', timed: TIMED_WITH_WORDS } });
    expect(liriqoWordRecord(root, track())).toBeNull();
  });

  it('passes over lyrics running more than 2 s past the recording and takes the next track object', () => {
    const root = answer({
      primary: { syncLevel: 'word', ttml: ttmlDocument([lineEndingAt(202.5)]), provider: 'Late' },
      tracks: [{ syncLevel: 'word', ttml: ttmlDocument([lineEndingAt(202)]), provider: 'InTime' }],
    });
    expect(liriqoWordRecord(root, track())?.provider).toBe('LiriQo \u00b7 InTime');
  });

  const wordTrack = { syncLevel: 'word', ttml: ttmlDocument([lineEndingAt(150)]) };
  it.each<[string, unknown, TrackQuery, number]>([
    ['a duration given as text', { metadata: { ...METADATA, duration: '215' }, primary: wordTrack }, track({ duration: 215 }), 215],
    ['an answer wrapped in data', { data: { metadata: METADATA, primary: wordTrack }, metadata: null }, track(), 200],
    ['an answer whose data is null', { data: null, metadata: METADATA, primary: wordTrack }, track(), 200],
  ])('reads %s', (_name, body, playing, duration) => {
    expect(liriqoWordRecord(body, playing)?.duration).toBe(duration);
  });

  it.each([
    ['another recording', { ...METADATA, title: 'Song (Live)' }],
    ['a length 3 s off', { ...METADATA, duration: 203 }],
    ['a length that is no number', { ...METADATA, duration: 'long' }],
    ['no artist', { title: 'Song', duration: 200 }],
  ])('answers none for %s', (_name, metadata) => {
    expect(liriqoWordRecord({ metadata, primary: { syncLevel: 'word', ttml: WORD_TTML } }, track())).toBeNull();
  });
});

describe('liriqoLineRecord', () => {
  const lineTrack = {
    syncLevel: 'line',
    timed: [
      { text: 'Second', start: 5000 },
      { text: '', start: 3000 },
      { text: 'First', start: 1000 },
      { text: 'At the end', start: 200_000 },
      { text: 'After the end', start: 200_001 },
      { text: 42, start: 4000 },
    ],
    provider: 'Lines',
  };

  it('keeps timed lines within the recording, blank ones too, sorted, without ends or words', () => {
    const record = liriqoLineRecord(answer({ primary: lineTrack }), track());
    expect(record).toMatchObject({ id: -1000002, provider: 'LiriQo \u00b7 Lines', plainLyrics: null });
    expect(record?.wordLines).toEqual([
      { time: 1, text: 'First' },
      { time: 3, text: '' },
      { time: 5, text: 'Second' },
      { time: 200, text: 'At the end' },
    ]);
  });

  it('passes over a line track object without timed lines for the next one that has them', () => {
    const root = answer({ primary: { syncLevel: 'line', timed: [], provider: 'Empty' }, tracks: [lineTrack] });
    const record = liriqoLineRecord(root, track());
    expect(record?.provider).toBe('LiriQo \u00b7 Lines');
    expect(record?.wordLines).toHaveLength(4);
  });

  it('takes plain lyrics from the first track object that has them, labelled by it', () => {
    const root = answer({
      primary: { syncLevel: 'word', plain: '  ' },
      tracks: [{ syncLevel: 'line', timed: [] }, { syncLevel: 'word', plain: 'Hello world' }],
    });
    const record = liriqoLineRecord(root, track());
    expect(record).toMatchObject({ id: -1000002, plainLyrics: 'Hello world', provider: 'LiriQo' });
    expect(record?.wordLines).toBeUndefined();
  });

  it('answers none for a length that is no number, even when the track has none to compare', () => {
    const root = { metadata: { ...METADATA, duration: 'long' }, primary: { syncLevel: 'line', plain: 'Hello world' } };
    expect(liriqoLineRecord(root, track({ duration: 0 }))).toBeNull();
  });

  it('answers none without lines or plain lyrics', () => {
    expect(liriqoLineRecord(answer({ primary: { syncLevel: 'word', ttml: WORD_TTML } }), track())).toBeNull();
  });
});

describe('fetchLiriqo', () => {
  const base = { baseAddress: 'https://liriqo.test/' };

  it('asks with the title, artist and unrounded length, and the Accept header', async () => {
    const service = fakeFetcher(() => json({}));
    const timeouts = manualTimeouts();
    const playing = track({ title: 'Song & Co', artist: 'A+B', duration: 200.25 });
    expect(await fetchLiriqo(playing, new AbortController().signal, service.fetcher, { ...base, timeout: timeouts.timeout })).toBeNull();
    expect(service.requests[0]?.url.href).toBe(
      'https://liriqo.test/v1/lyrics?title=Song+%26+Co&artist=A%2BB&duration=200.25',
    );
    expect(service.requests[0]?.headers).toEqual({ accept: 'application/json' });
    expect(timeouts.limits).toEqual([20_000]);
  });

  it('prefers the word record over the line record', async () => {
    const service = fakeFetcher(() =>
      json(answer({ primary: { syncLevel: 'line', timed: [{ text: 'x', start: 0 }] }, tracks: [{ syncLevel: 'word', ttml: WORD_TTML }] })),
    );
    expect((await fetchLiriqo(track(), new AbortController().signal, service.fetcher, base))?.id).toBe(-1000001);
  });

  it('sends 0 for an unknown length and answers the line record', async () => {
    const service = fakeFetcher(() => json(answer({ primary: { syncLevel: 'line', timed: [{ text: 'x', start: 0 }] } })));
    const found = await fetchLiriqo(track({ duration: 0 }), new AbortController().signal, service.fetcher, base);
    expect(service.requests[0]?.url.searchParams.get('duration')).toBe('0');
    expect(found?.id).toBe(-1000002);
  });

  it.each([
    ['an unsuccessful status', () => ({ status: 502 }), 'LiriQo lookup failed (HTTP 502).'],
    ['a body that is not JSON', () => ({ body: 'oops' }), 'JSON'],
  ])('fails on %s', async (_name, reply, text) => {
    const service = fakeFetcher(reply);
    await expect(
      fetchLiriqo(track(), new AbortController().signal, service.fetcher, { baseAddress: 'https://liriqo.test' }),
    ).rejects.toThrow(text);
  });

  it('fails with a TimeoutError after 20 s and with the reason when cancelled', async () => {
    const service = fakeFetcher(never);
    const timeouts = manualTimeouts();
    const options = { baseAddress: 'https://liriqo.test', timeout: timeouts.timeout };
    const timedOut = fetchLiriqo(track(), new AbortController().signal, service.fetcher, options);
    await settleUntil(() => service.requests.length === 1);
    timeouts.expire();
    await expect(timedOut).rejects.toMatchObject({ name: 'TimeoutError' });

    const controller = new AbortController();
    const cancelled = fetchLiriqo(track(), controller.signal, service.fetcher, options);
    controller.abort('track changed');
    await expect(cancelled).rejects.toBe('track changed');
  });
});

describe('bounded answers', () => {
  it('stops reading a never-ending answer past 10,000,000 bytes and fails', async () => {
    const endless = endlessAnswer(1_000_000);
    const service = fakeFetcher(() => endless.response);
    await expect(
      fetchLiriqo(track(), new AbortController().signal, service.fetcher, { baseAddress: 'https://liriqo.test' }),
    ).rejects.toThrow(new Error('LiriQo lookup failed (response over 10 MB).'));
    expect(endless.pulled).toBeLessThanOrEqual(11_000_000);
    expect(endless.cancelled).toBe(true);
  });

  /** 300 word track objects; the one at `usable` (counted from 1) holds the only document that gives lines. */
  function manyDocuments(usable: number) {
    const tracks = Array.from({ length: 300 }, (_, index) => ({
      syncLevel: 'word',
      ttml: index + 1 === usable ? WORD_TTML : '<tt xmlns="http://www.w3.org/ns/ttml"><body/></tt>',
      provider: `P${index + 1}`,
    }));
    return answer({ tracks });
  }

  it('reads the 10th of 300 documents', () => {
    expect(MAX_DOCUMENTS_PER_ANSWER).toBe(10);
    expect(liriqoWordRecord(manyDocuments(10), track())?.provider).toBe('LiriQo \u00b7 P10');
  });

  it('fails rather than read an 11th document, even one that would give a record', async () => {
    expect(() => liriqoWordRecord(manyDocuments(11), track())).toThrow(
      new Error('LiriQo lookup failed (more than 10 TTML documents).'),
    );
    const service = fakeFetcher(() => json(manyDocuments(300)));
    await expect(
      fetchLiriqo(track(), new AbortController().signal, service.fetcher, { baseAddress: 'https://liriqo.test' }),
    ).rejects.toThrow('LiriQo lookup failed (more than 10 TTML documents).');
  });
});
