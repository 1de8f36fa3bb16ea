import { describe, expect, it } from 'vitest';
import { useLoadedYamlReader } from '../testing/yaml-reader-loaded';
import {
  fakeFetcher,
  json,
  manualTimeouts,
  never,
  endlessAnswer,
  settleUntil,
  stalledBody,
  type FakeHandler,
} from './fixtures/sources/fakes';
import {
  fetchLrclib,
  keepCandidates,
  MAX_CANDIDATES,
  lrclibDurationKey,
  type LrclibLookupResult,
  type LrclibOptions,
} from './lrclib';
import type { LyricRecord, TrackQuery } from './model';
import type { WaitDeadline } from './retry-after';
import { track, record as baseRecord } from './fixtures/sources/records';

useLoadedYamlReader();

const EXACT = 'Looking up exact recording\u2026';
const MATCHING = 'Matching browser/player metadata\u2026';
const SEARCHING = 'Searching for genuine word timings\u2026';
const WORD_TIMED_LRC = '[00:01.00]<00:01.00>Hello <00:01.50>world<00:02.00>';

function record(overrides: Partial<LyricRecord> = {}): LyricRecord {
  return baseRecord({ plainLyrics: 'Hello world', ...overrides });
}

const notFound: FakeHandler = () => ({ status: 404, body: '{"message":"Track not found"}' });

/** A fake LRCLIB, a manual clock and time limits, and the page-wide deadline made local. */
function harness(routes: { get?: FakeHandler; search?: FakeHandler } = {}) {
  const service = fakeFetcher((url, request) => {
    if (url.pathname === '/api/get') return (routes.get ?? notFound)(url, request);
    if (url.pathname === '/api/search') return (routes.search ?? (() => json([])))(url, request);
    return { status: 500 };
  });
  const clock = { now: 1_700_000_000_000 };
  const deadline: WaitDeadline = { at: 0 };
  const timeouts = manualTimeouts();
  const pauses: number[] = [];

  const lookup = (playing: TrackQuery, extra: Partial<LrclibOptions> = {}) => {
    const controller = new AbortController();
    const statuses: string[] = [];
    const options: LrclibOptions = {
      signal: controller.signal,
      onStatus: (text) => statuses.push(text),
      fetcher: service.fetcher,
      baseAddress: 'https://lrclib.test/',
      now: () => clock.now,
      delay: async (milliseconds, signal) => {
        pauses.push(milliseconds);
        if (signal.aborted) throw signal.reason;
      },
      timeout: timeouts.timeout,
      waitDeadline: deadline,
      ...extra,
    };
    return { result: fetchLrclib(playing, options), statuses, controller };
  };
  return { service, clock, deadline, timeouts, pauses, lookup };
}

function ids(result: LrclibLookupResult): { record: number | null; candidates: number[] } {
  return { record: result.record?.id ?? null, candidates: result.candidates.map((candidate) => candidate.id) };
}

describe('requests', () => {
  it('searches a decorated title and a featured artist by their plain names and picks the close record', async () => {
    const { service, lookup } = harness({
      search: () => json([record({ id: 7, duration: 214 }), record({ id: 8, trackName: 'Song (Live)' })]),
    });
    const result = await lookup(track({ title: 'Song (Official Video)', artist: 'Artist feat. Guest', duration: 215.5 }))
      .result;

    expect(service.requests.map((request) => request.url.href)).toEqual([
      'https://lrclib.test/api/get?track_name=Song+%28Official+Video%29&artist_name=Artist+feat.+Guest&duration=216',
      'https://lrclib.test/api/search?track_name=Song&artist_name=Artist',
    ]);
    for (const request of service.requests) {
      expect(request.headers).toEqual({ 'lrclib-client': 'Mirl/0.1.0 (local development prototype)' });
    }
    expect(ids(result)).toEqual({ record: 7, candidates: [7] });
  });

  it('sends the album only when there is one', async () => {
    const { service, lookup } = harness();
    await lookup(track({ album: 'Album & More', duration: 3601 })).result;
    expect(service.requests[0]?.url.search).toBe('?track_name=Song&artist_name=Artist&album_name=Album+%26+More');
  });

  it.each([
    [0, null],
    [0.6, null],
    [1, '1'],
    [215.4, '215'],
    [215.5, '216'],
    [3600, '3600'],
    [3600.2, null],
    [3601, null],
    [Number.NaN, null],
  ])('a duration of %s s is sent as %s', (duration, expected) => {
    expect(lrclibDurationKey(duration)).toBe(expected);
  });

  it.each([
    ['MSEdge', false],
    ['chrome.instance_1_42', false],
    ['firefox.instance_2', false],
    ['Brave-Browser', false],
    ['Opera', false],
    ['vivaldi.instance_7', false],
    // Real ids of Linux players: browsers, then players of recordings.
    ['chromium.instance10035', false],
    ['firefox.instance_1_42', false],
    ['org.gnome.Epiphany', false],
    ['brave', false],
    ['vivaldi', false],
    ['spotify', true],
    ['vlc', true],
    ['mpv', true],
    ['rhythmbox', true],
    ['strawberry', true],
    ['io.bassi.Amberol', true],
  ])('a session %s makes the exact lookup: %s', async (id, exact) => {
    const { service, pauses, lookup } = harness();
    const { result, statuses } = lookup(track({ id }));
    await result;
    expect(service.paths()).toEqual(exact ? ['/api/get', '/api/search'] : ['/api/search']);
    expect(statuses).toEqual(exact ? [EXACT, MATCHING, SEARCHING] : [MATCHING, SEARCHING]);
    expect(pauses).toEqual(exact ? [250] : []);
  });
});

describe('the exact lookup', () => {
  it.each([
    ['word timings', record({ syncedLyrics: WORD_TIMED_LRC })],
    ['an instrumental', record({ syncedLyrics: null, plainLyrics: null, instrumental: true })],
  ])('ends the lookup at once with %s', async (_name, exact) => {
    const { service, pauses, lookup } = harness({ get: () => json(exact) });
    const result = await lookup(track()).result;
    expect(service.paths()).toEqual(['/api/get']);
    expect(pauses).toEqual([]);
    expect(result).toEqual({ record: exact, candidates: [exact] });
  });

  it('keeps a line-timed record, pauses, and lets a word-timed search result of the same recording win', async () => {
    const { pauses, lookup } = harness({
      get: () => json(record({ id: 5 })),
      search: () => json([record({ id: 5 }), record({ id: 9, duration: 201, syncedLyrics: WORD_TIMED_LRC })]),
    });
    const result = await lookup(track()).result;
    expect(pauses).toEqual([250]);
    expect(ids(result)).toEqual({ record: 9, candidates: [9, 5] });
  });

  it.each([
    ['plain lyrics only', record({ id: 5, syncedLyrics: null })],
    ['a Lyricsfile only', record({ id: 5, syncedLyrics: null, plainLyrics: null, lyricsfile: 'version: "1.0"\nlines: []\n' })],
  ])('keeps a record with %s as the exact record when the search fails', async (_name, exact) => {
    const { lookup } = harness({ get: () => json(exact), search: () => ({ status: 500 }) });
    expect(await lookup(track()).result).toEqual({ record: exact, candidates: [exact] });
  });

  it.each([
    ['another recording', record({ trackName: 'Song (Live)' })],
    ['a length far off', record({ duration: 230 })],
    ['nothing to show', record({ syncedLyrics: '', plainLyrics: null })],
    ['a malformed record', { id: 3, trackName: 'Song' }],
  ])('turns down %s and goes on to the search after the pause', async (_name, exact) => {
    const { service, pauses, lookup } = harness({ get: () => json(exact) });
    const result = await lookup(track()).result;
    expect(service.paths()).toEqual(['/api/get', '/api/search']);
    expect(pauses).toEqual([250]);
    expect(result).toEqual({ record: null, candidates: [] });
  });
});

describe('search answers', () => {
  it('drops items that are not records and ranks the rest, equal ones by id', async () => {
    const { lookup } = harness({
      search: () =>
        json([
          record({ id: 30 }),
          { ...record({ id: 31 }), albumName: null },
          { ...record({ id: 32 }), syncedLyrics: undefined },
          { ...record({ id: 33 }), duration: '200' },
          'nonsense',
          record({ id: 20 }),
          { ...record({ id: 21 }), syncedLyrics: undefined, lyricsfile: 'version: "1.0"\nlines: []\n' },
          record({ id: 22, syncedLyrics: null }),
        ]),
    });
    expect(ids(await lookup(track()).result)).toEqual({ record: 20, candidates: [20, 30, 21, 22] });
  });

  it('never takes ready-made lines or a provider label from LRCLIB', async () => {
    const sent = { ...record({ id: 4 }), wordLines: [{ time: 'soon' }], provider: 'Someone else', extra: 1 };
    const { lookup } = harness({ get: () => json(sent), search: () => json([{ ...sent, id: 6 }]) });
    const result = await lookup(track()).result;
    expect(ids(result)).toEqual({ record: 4, candidates: [4, 6] });
    for (const candidate of result.candidates) {
      expect(candidate).not.toHaveProperty('wordLines');
      expect(candidate).not.toHaveProperty('provider');
      expect(candidate).toHaveProperty('extra', 1);
    }
  });

  it('answers no record when nothing is a close match', async () => {
    const { lookup } = harness({ search: () => json([record({ duration: 260 })]) });
    expect(ids(await lookup(track()).result)).toEqual({ record: null, candidates: [1] });
  });
});

describe('failures', () => {
  it.each([
    ['a blank title', track({ title: '  ' })],
    ['an empty artist', track({ artist: '' })],
  ])('%s fails before any request', async (_name, playing) => {
    const { service, lookup } = harness();
    await expect(lookup(playing).result).rejects.toThrow(
      'Edge/player has not shared both a song title and artist. Import an LRC file for this media.',
    );
    expect(service.requests).toEqual([]);
  });

  it.each([
    [500, 'Lyrics service is temporarily unavailable. Use Retry lyrics in a moment.'],
    [503, 'Lyrics service is temporarily unavailable. Use Retry lyrics in a moment.'],
    [429, 'Lyrics service rate limit reached. Wait before retrying.'],
    [403, 'Lyrics service returned HTTP 403.'],
  ])('an exact lookup answering %s fails without a search', async (status, text) => {
    const { service, lookup } = harness({ get: () => ({ status }) });
    await expect(lookup(track()).result).rejects.toThrow(text);
    expect(service.paths()).toEqual(['/api/get']);
  });

  it.each([
    ['a network failure', (): never => { throw new TypeError('Failed to fetch'); }],
    ['a server error', () => ({ status: 500 })],
    ['a rate limit', () => ({ status: 429, headers: { 'Retry-After': '5' } })],
  ])('a search failing with %s falls back to the exact record', async (_name, search) => {
    const exact = record({ id: 5 });
    const { lookup } = harness({ get: () => json(exact), search });
    expect(await lookup(track()).result).toEqual({ record: exact, candidates: [exact] });
  });

  it.each([
    ['a network failure', (): never => { throw new TypeError('Failed to fetch'); }, 'Failed to fetch'],
    ['a server error', () => ({ status: 502 }), 'Lyrics service is temporarily unavailable. Use Retry lyrics in a moment.'],
    ['an answer that is not a list', () => json({ error: 'x' }), 'Lyrics service returned an invalid search response.'],
  ])('a search failing with %s fails when there is no exact record', async (_name, search, text) => {
    const { lookup } = harness({ search });
    await expect(lookup(track()).result).rejects.toThrow(text);
  });

  it('fails with the JSON reader error for a body that is not JSON, exact record or not', async () => {
    const { lookup } = harness({ get: () => json(record()), search: () => ({ body: '<html>' }) });
    await expect(lookup(track()).result).rejects.toThrow(SyntaxError);
  });

  it('fails with a TimeoutError when the exact lookup is not answered in 10 s', async () => {
    const { service, timeouts, lookup } = harness({ get: never });
    const { result } = lookup(track());
    await settleUntil(() => service.requests.length === 1);
    expect(timeouts.limits).toEqual([10_000]);
    timeouts.expire();
    await expect(result).rejects.toMatchObject({ name: 'TimeoutError' });
    expect(service.paths()).toEqual(['/api/get']);
  });

  it('falls back to the exact record when the search times out before answering', async () => {
    const exact = record({ id: 5 });
    const { service, timeouts, lookup } = harness({ get: () => json(exact), search: never });
    const { result } = lookup(track());
    await settleUntil(() => service.requests.length === 2);
    timeouts.expire();
    expect(await result).toEqual({ record: exact, candidates: [exact] });
  });

  it('fails with a TimeoutError when the search body stalls, even with an exact record', async () => {
    const body = stalledBody();
    const { timeouts, lookup } = harness({ get: () => json(record()), search: () => body });
    const { result } = lookup(track());
    await settleUntil(() => body.reading);
    expect(timeouts.limits).toEqual([10_000, 10_000]);
    timeouts.expire();
    await expect(result).rejects.toMatchObject({ name: 'TimeoutError' });
  });
});

describe('cancellation', () => {
  it('fails with the signal reason during the search instead of answering the exact record', async () => {
    const { service, lookup } = harness({ get: () => json(record()), search: never });
    const { result, controller } = lookup(track());
    await settleUntil(() => service.requests.length === 2);
    const reason = new DOMException('Track changed', 'AbortError');
    controller.abort(reason);
    await expect(result).rejects.toBe(reason);
  });

  it('makes no request once the lookup is cancelled', async () => {
    const { service, lookup } = harness();
    const controller = new AbortController();
    controller.abort('gone');
    await expect(lookup(track(), { signal: controller.signal }).result).rejects.toBe('gone');
    expect(service.requests).toEqual([]);
  });

  it('fails during the pause and never searches', async () => {
    const { service, lookup } = harness();
    let pausing = false;
    const { result, controller } = lookup(track(), {
      delay: (_ms, signal) => {
        pausing = true;
        return new Promise((_resolve, reject) => signal.addEventListener('abort', () => reject(signal.reason)));
      },
    });
    await settleUntil(() => pausing);
    controller.abort('new track');
    await expect(result).rejects.toBe('new track');
    expect(service.paths()).toEqual(['/api/get']);
  });
});

describe('the wait deadline', () => {
  it('blocks every lookup for 60 s after a 429 without Retry-After, counting down', async () => {
    const { service, clock, lookup } = harness({ get: () => ({ status: 429 }) });
    await expect(lookup(track()).result).rejects.toThrow('Lyrics service rate limit reached. Wait before retrying.');

    await expect(lookup(track()).result).rejects.toThrow('Lyrics service asked us to wait. Retry in 60 seconds.');
    clock.now += 30_500;
    await expect(lookup(track()).result).rejects.toThrow('Lyrics service asked us to wait. Retry in 30 seconds.');
    clock.now += 29_499;
    await expect(lookup(track()).result).rejects.toThrow('Lyrics service asked us to wait. Retry in 1 seconds.');
    expect(service.requests).toHaveLength(1);

    clock.now += 1;
    await expect(lookup(track()).result).rejects.toThrow('rate limit');
    expect(service.requests).toHaveLength(2);
  });

  it.each([
    [429, { 'Retry-After': '120' }, 120_000],
    [429, { 'Retry-After': '0' }, 1000],
    [503, {}, 1000],
    [503, { 'Retry-After': 'Tue, 14 Nov 2023 22:13:00 GMT' }, 1000],
    [503, { 'Retry-After': 'Tue, 14 Nov 2023 22:15:20 GMT' }, 100_000],
    [429, { 'Retry-After': 'soon' }, 1000],
  ])('a %s with %o waits %s ms', async (status, headers, wait) => {
    const { clock, deadline, lookup } = harness({ get: () => ({ status, headers }) });
    clock.now = Date.parse('Tue, 14 Nov 2023 22:13:40 GMT');
    await expect(lookup(track()).result).rejects.toThrow();
    expect(deadline.at - clock.now).toBe(wait);
  });

  it('is set by a 429 on the search even when the exact record is answered', async () => {
    const exact = record();
    const { clock, deadline, lookup } = harness({ get: () => json(exact), search: () => ({ status: 429 }) });
    expect((await lookup(track()).result).record).toEqual(exact);
    expect(deadline.at - clock.now).toBe(60_000);
  });
});

describe('bounded answers', () => {
  it.each(['/api/get', '/api/search'])('stops reading a never-ending %s body at 5 MB and fails', async (path) => {
    const endless = endlessAnswer();
    const reply = (): ReturnType<typeof endlessAnswer>['response'] => endless.response;
    const { lookup } = harness(path === '/api/get' ? { get: reply } : { search: reply });
    await expect(lookup(track()).result).rejects.toThrow(new Error('Lyrics service returned a response over 5 MB.'));
    expect(endless.pulled).toBeLessThanOrEqual(5_000_000 + 65_536);
    expect(endless.cancelled).toBe(true);
  });

  it('lists at most 100 candidates from a search, the best first', async () => {
    const many = Array.from({ length: 150 }, (_, index) => record({ id: 1000 - index, duration: 150 + index }));
    const { lookup } = harness({ search: () => json([...many, record({ id: 5, duration: 200 })]) });
    const result = await lookup(track()).result;
    expect(result.candidates).toHaveLength(MAX_CANDIDATES);
    expect(result.record?.id).toBe(5);
    expect(result.candidates[0]?.id).toBe(5);
  });

  it('keeps 100 of 100,000 matching records, and lists the chosen one even when it ranks past them', () => {
    const flood = Array.from({ length: 100_000 }, (_, index) => record({ id: index + 10, duration: 197.5 }));
    const kept = keepCandidates(track(), null, flood);
    expect(kept.candidates).toHaveLength(MAX_CANDIDATES);
    expect(kept.candidates.map((candidate) => candidate.id)).toEqual(Array.from({ length: 100 }, (_, index) => index + 10));

    // 2.1 s off is no close match, yet ranks before one 2 s off whose title carries a tag.
    const near = Array.from({ length: 100_000 }, (_, index) => record({ id: index + 10, duration: 202.1 }));
    const chosen = record({ id: 3, trackName: 'Song (Mono)', duration: 198 });
    const listed = keepCandidates(track(), null, [...near, chosen]);
    expect(listed.record?.id).toBe(3);
    expect(listed.candidates).toHaveLength(MAX_CANDIDATES + 1);
    expect(listed.candidates.at(-1)?.id).toBe(3);
  }, 120_000);
});
