import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { Browser, Page, Request, Route } from 'playwright-core';
import { bundleForPage } from '../testing/bundle';
import { launchChromium } from '../testing/chromium';
import type { LrclibLookupResult } from './lrclib';
import type { TrackQuery } from './model';

// The client runs here with the page's real fetch and AbortSignal; only the
// service is faked, through page.route. Playwright answers routed requests,
// their preflights included, with permissive CORS headers of its own, so
// this shows what the page sends, not that the real service admits it.
const PAGE = 'https://mirl.test/';
const LRCLIB = 'https://lrclib.test';

let browser: Browser;
let page: Page;
let script: string;
let seen: Request[];

type Outcome = { result: LrclibLookupResult } | { error: string; name: string };

beforeAll(async () => {
  script = await bundleForPage(fileURLToPath(new URL('./lrclib.ts', import.meta.url)), 'mirlLrclib');
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
});

beforeEach(async () => {
  await page?.close();
  page = await browser.newPage();
  seen = [];
  // The address comes from the host marker, as it does inside the shell.
  await page.addInitScript((lrclib) => {
    (globalThis as { mirlHost?: unknown }).mirlHost = { shell: 'test', services: { lrclib } };
  }, LRCLIB);
  await page.route(PAGE, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>lrclib</title>' }));
  await page.goto(PAGE);
  await page.addScriptTag({ content: script });
});

async function serve(handler: (route: Route, url: URL) => Promise<void>): Promise<void> {
  await page.route(`${LRCLIB}/**`, async (route) => {
    if (route.request().method() === 'GET') seen.push(route.request());
    await handler(route, new URL(route.request().url()));
  });
}

function lookUp(track: TrackQuery): Promise<Outcome> {
  return page.evaluate(async (playing) => {
    type Api = { fetchLrclib(track: TrackQuery, options: { signal: AbortSignal }): Promise<LrclibLookupResult> };
    const api = (globalThis as unknown as { mirlLrclib: Api }).mirlLrclib;
    const controller = new AbortController();
    (globalThis as { lookupController?: AbortController }).lookupController = controller;
    try {
      return { result: await api.fetchLrclib(playing, { signal: controller.signal }) };
    } catch (error) {
      const failure = error as Error;
      return { error: String(failure.message ?? failure), name: String(failure.name) };
    }
  }, track);
}

const TRACK: TrackQuery = {
  id: 'spotify',
  title: 'Song (Official Video)',
  artist: 'Artist feat. Guest',
  album: 'Album & More',
  duration: 215.5,
};

const RECORD = {
  id: 42,
  trackName: 'Song',
  artistName: 'Artist',
  albumName: 'Album & More',
  duration: 215,
  instrumental: false,
  plainLyrics: 'Hello world',
  syncedLyrics: '[00:01.00]Hello world',
};

describe('fetchLrclib in Chromium', () => {
  test('sends both requests with their exact queries and the client header', async () => {
    await serve(async (route, url) => {
      if (url.pathname === '/api/get') await route.fulfill({ status: 404, json: { message: 'not found' } });
      else await route.fulfill({ json: [RECORD] });
    });
    const outcome = await lookUp(TRACK);

    expect(outcome).toEqual({ result: { record: RECORD, candidates: [RECORD] } });
    expect(seen.map((request) => request.url())).toEqual([
      `${LRCLIB}/api/get?track_name=Song+%28Official+Video%29&artist_name=Artist+feat.+Guest&album_name=Album+%26+More&duration=216`,
      `${LRCLIB}/api/search?track_name=Song&artist_name=Artist`,
    ]);
    for (const request of seen) {
      expect(await request.headerValue('Lrclib-Client')).toBe('Mirl/0.1.0 (local development prototype)');
    }
  });

  test('after a 429 the next lookup waits without a request', async () => {
    await serve((route) => route.fulfill({ status: 429, headers: { 'Retry-After': '120' }, body: '' }));
    expect(await lookUp(TRACK)).toMatchObject({ error: 'Lyrics service rate limit reached. Wait before retrying.' });
    const waiting = await lookUp(TRACK);
    expect(waiting).toMatchObject({ error: expect.stringMatching(/^Lyrics service asked us to wait\. Retry in \d+ seconds\.$/) });
    expect(seen).toHaveLength(1);
  });

  test('a cancelled lookup fails with the reason while its request is in flight', async () => {
    await serve(async () => {
      // Never answered: only the lookup's cancellation can end it.
    });
    const outcome = lookUp({ ...TRACK, id: 'MSEdge' });
    await expect.poll(() => seen.length).toBe(1);
    await page.evaluate(() => {
      (globalThis as { lookupController?: AbortController }).lookupController?.abort(
        new DOMException('Track changed', 'AbortError'),
      );
    });
    expect(await outcome).toEqual({ error: 'Track changed', name: 'AbortError' });
  });
});
