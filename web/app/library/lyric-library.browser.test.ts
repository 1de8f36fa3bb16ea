import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { bundleForPage } from '../../testing/bundle';
import { launchChromium } from '../../testing/chromium';
import type { LyricRecord } from '../../lyrics/model';
import type { LibraryReading, LibrarySaving, LibraryStats, openLyricLibrary } from './lyric-library';

// The store against a real browser's IndexedDB, across a reload of the page:
// what the jsdom tests cannot show with the in-memory fake.
const PAGE = 'https://mirl.test/';

let browser: Browser;
let script: string;

beforeAll(async () => {
  script = await bundleForPage(fileURLToPath(new URL('./lyric-library.ts', import.meta.url)), 'mirlLibrary');
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
});

async function load(page: Page): Promise<void> {
  await page.goto(PAGE);
  await page.addScriptTag({ content: script });
}

type Api = { openLyricLibrary: typeof openLyricLibrary };

interface Visit {
  opened: string;
  before: LibraryReading;
  saved: LibrarySaving | null;
  stats: LibraryStats | null;
}

/** Opens the library in the page, reads the key, saves `shown` under it when given, and closes. */
function visit(page: Page, key: string, shown: LyricRecord | null, now: number): Promise<Visit> {
  return page.evaluate(
    async ({ key, shown, now }) => {
      const api = (globalThis as unknown as { mirlLibrary: Api }).mirlLibrary;
      const opening = await api.openLyricLibrary();
      if (opening.kind !== 'ready') {
        return { opened: opening.reason, before: { kind: 'absent' as const }, saved: null, stats: null };
      }
      const { library } = opening;
      const before = await library.read(key, now);
      const lyrics = shown === null ? null : { record: shown, candidates: [shown], choice: 'picked' as const };
      const saved = lyrics === null ? null : await library.save(key, lyrics, now);
      const stats = await library.stats();
      library.close();
      return { opened: 'ready', before, saved, stats };
    },
    { key, shown, now },
  );
}

describe('the lyric library in Chromium', () => {
  test('an entry saved before a reload is read after it', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.route(PAGE, (route) =>
      route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>library</title>' }),
    );
    const shown: LyricRecord = {
      id: -1000001,
      trackName: 'Song',
      artistName: 'Artist',
      albumName: 'Album',
      duration: 200,
      instrumental: false,
      plainLyrics: 'hello',
      provider: 'LiriQo',
      wordLines: [{ time: 1, text: 'hello', end: 2, words: [{ time: 1, text: 'hello', end: 2 }] }],
    };
    try {
      await load(page);
      const first = await visit(page, '["song","artist"]', shown, 1000);
      expect(first).toMatchObject({ opened: 'ready', before: { kind: 'absent' }, saved: { ok: true } });
      expect(first.stats?.count).toBe(1);

      await page.reload();
      await page.addScriptTag({ content: script });
      const second = await visit(page, '["song","artist"]', null, 2000);
      expect(second.before).toEqual({
        kind: 'found',
        entry: {
          kind: 'lyrics',
          record: shown,
          candidates: [shown],
          choice: 'picked',
          savedAt: 1000,
          lastUsedAt: 2000,
        },
      });
    } finally {
      await context.close();
    }
  });
});
