import { fileURLToPath } from 'node:url';
import type { Page, Route } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { PUBLIC_SERVICE_ADDRESSES } from '../../lyrics/service-addresses';
import { PAGE_ORIGIN, servePage } from '../../testing/built-page';
import { usePageSuite } from '../../testing/page-suite';
import { installFakeHost, type FakeHostState, type FakeSession } from '../../testing/fake-host';

// The built page in Chromium with a simulated host; the three lyric services
// are answered by page.route at their public addresses, so nothing leaves
// the machine.
const SHOTS = fileURLToPath(new URL('../../../out/lookup/', import.meta.url));

const suite = usePageSuite(SHOTS);

const SONG: FakeSession = {
  id: 'vlc',
  title: 'Song',
  artist: 'Artist',
  album: '',
  // It plays, slowly enough that the line at a polled position stays current while the test looks.
  playing: true,
  position: 12,
  duration: 180,
  rate: 0.01,
};

const LINES = ['First line', 'Second line', 'Third line', 'Fourth line'];
const LRCLIB_RECORD = {
  id: 501,
  trackName: 'Song',
  artistName: 'Artist',
  albumName: 'Album',
  duration: 180,
  instrumental: false,
  plainLyrics: LINES.join('\n'),
  syncedLyrics: LINES.map((line, i) => `[00:${String(10 * (i + 1)).padStart(2, '0')}.00]${line}`).join('\n'),
};

interface Services {
  requests: string[];
}

/** LRCLIB knows the song; the AMLL index is empty; LiriQo finds nothing. */
async function fakeServices(page: Page): Promise<Services> {
  const services: Services = { requests: [] };
  const answer = async (route: Route, body: unknown, contentType = 'application/json') => {
    const url = new URL(route.request().url());
    services.requests.push(`${url.origin}${url.pathname}`);
    await route.fulfill({
      status: 200,
      contentType,
      headers: { 'Access-Control-Allow-Origin': '*' },
      body: typeof body === 'string' ? body : JSON.stringify(body),
    });
  };
  await page.route(`${PUBLIC_SERVICE_ADDRESSES.lrclib}/api/**`, (route) =>
    answer(route, new URL(route.request().url()).pathname === '/api/get' ? LRCLIB_RECORD : [LRCLIB_RECORD]),
  );
  await page.route(`${PUBLIC_SERVICE_ADDRESSES.amllTtmlDb}**`, (route) => answer(route, '', 'text/plain'));
  await page.route(`${PUBLIC_SERVICE_ADDRESSES.liriqo}/**`, (route) => answer(route, {}));
  return services;
}

async function open(host: Partial<FakeHostState> = {}): Promise<{ page: Page; services: Services }> {
  const page = await suite.browser.newPage({ viewport: { width: 1200, height: 800 } });
  await installFakeHost(page, { sessions: [SONG], ...host });
  // The page's own files first: later routes win, so the services' routes go on top.
  await servePage(page, suite.folder);
  const services = await fakeServices(page);
  await page.goto(`${PAGE_ORIGIN}/`);
  return { page, services };
}

const eventually = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });
const text = (page: Page, selector: string): Promise<string> =>
  page.locator(selector).evaluate((element) => element.textContent ?? '');

async function moveTo(page: Page, position: number): Promise<void> {
  await page.evaluate((at) => {
    const followed = window.fakeHost.sessions[0];
    if (followed !== undefined) followed.position = at;
  }, position);
}

describe('lyrics in the page', () => {
  test('a track plays, its lyrics appear and the current line follows the position', async () => {
    const { page, services } = await open();
    await eventually(() => text(page, '#sync-label')).toBe('LRCLIB \u00b7 LINE SYNC');
    expect(await text(page, '#status')).toBe(
      'Matched: Song \u00b7 Artist (3:00). Only line timing available for this recording. ',
    );
    await eventually(() => text(page, '#lyric-stack .lyric.current')).toBe('First line');

    await moveTo(page, 31);
    await eventually(() => text(page, '#lyric-stack .lyric.current')).toBe('Third line');
    await moveTo(page, 20.5);
    await eventually(() => text(page, '#lyric-stack .lyric.current')).toBe('Second line');

    expect(await page.locator('#lyric-matches option').allTextContents()).toEqual([
      'Choose a recording\u2026',
      'Song \u00b7 Artist \u00b7 Album (3:00)',
    ]);
    expect(services.requests).toContain(`${PUBLIC_SERVICE_ADDRESSES.liriqo}/v1/lyrics`);
    const catalogCalls = await page.evaluate(() =>
      window.fakeHost.calls.filter((call) => call.startsWith('lyric_catalog')),
    );
    expect(catalogCalls).toEqual([
      'lyric_catalog {"source":"lrcmux","title":"Song","artist":"Artist","album":"","duration":180}',
      'lyric_catalog {"source":"betterlyrics","title":"Song","artist":"Artist","album":"","duration":180}',
    ]);
    await page.screenshot({ path: `${SHOTS}line-sync.png` });
    await page.close();
  });

  test('an imported LRC file replaces the lyrics, and a 3 MB file is refused', async () => {
    const { page } = await open();
    await eventually(() => text(page, '#sync-label')).toBe('LRCLIB \u00b7 LINE SYNC');
    const imported = Array.from({ length: 12 }, (_, i) => `[00:${String(10 + i)}.00]Imported ${i + 1}`).join('\n');
    await page.setInputFiles('#lrc', { name: 'night.lrc', mimeType: 'text/plain', buffer: Buffer.from(imported) });
    await eventually(() => text(page, '#sync-label')).toBe('IMPORTED \u00b7 LINE SYNC');
    expect(await text(page, '#status')).toBe('Loaded 12 timed lines from night.lrc.');
    await eventually(() => text(page, '#lyric-stack .lyric.current')).toBe('Imported 3');

    await page.setInputFiles('#lrc', {
      name: 'huge.lrc',
      mimeType: 'text/plain',
      buffer: Buffer.alloc(3_000_000, 'a'),
    });
    await eventually(() => text(page, '#status')).toBe('Please choose an LRC file smaller than 2 MB.');
    expect(await text(page, '#sync-label')).toBe('IMPORTED \u00b7 LINE SYNC');
    await page.close();
  });

  test('a sidecar LRC is shown with no request to any service, and with the setting off the network is asked', async () => {
    const sidecar = LINES.map((line, i) => `[00:${String(10 * (i + 1)).padStart(2, '0')}.00]Own ${line.toLowerCase()}`);
    const { page, services } = await open({
      localLyrics: { origin: 'sidecar', name: 'Song.lrc', format: 'lrc', text: sidecar.join('\n') },
    });
    await eventually(() => text(page, '#sync-label')).toBe('LOCAL FILE \u00b7 LINE SYNC');
    expect(await text(page, '#status')).toBe('Found local lyrics: Song.lrc.');
    await eventually(() => text(page, '#lyric-stack .lyric.current')).toBe('Own first line');
    await page.screenshot({ path: `${SHOTS}local-file.png` });
    const lyricCalls = () =>
      page.evaluate(() => window.fakeHost.calls.filter((call) => /^(local_lyrics|lyric_catalog) /.test(call)));
    expect(await lyricCalls()).toEqual(['local_lyrics {"id":"vlc"}']);
    expect(services.requests).toEqual([]);

    await page.click('#nav-connections');
    await page.uncheck('#local-lyrics');
    await page.screenshot({ path: `${SHOTS}local-setting-off.png` });
    expect(await page.evaluate(() => localStorage.getItem('mirl-local-lyrics'))).toBe('false');
    await eventually(() => text(page, '#sync-label')).toBe('LRCLIB \u00b7 LINE SYNC');
    expect(services.requests).toContain(`${PUBLIC_SERVICE_ADDRESSES.lrclib}/api/get`);
    expect((await lyricCalls()).filter((call) => call.startsWith('local_lyrics'))).toHaveLength(1);
    await page.close();
  });

  test('plain lyrics in the tags stand while the services have nothing timed, and a failing command is no answer', async () => {
    const { page, services } = await open({
      localLyrics: { origin: 'tags', name: 'Song.flac', format: 'text', text: 'Words from the tags' },
    });
    // While LRCLIB knows the song, its timed lines beat the plain ones from the tags.
    await eventually(() => text(page, '#sync-label')).toBe('LRCLIB \u00b7 LINE SYNC');
    expect(await page.locator('#lyric-matches option').allTextContents()).toEqual([
      'Choose a recording\u2026',
      'Song \u00b7 Artist \u00b7 Album (3:00)',
      'Song \u00b7 Artist \u00b7  (3:00)',
    ]);
    services.requests.length = 0;
    await page.unroute(`${PUBLIC_SERVICE_ADDRESSES.lrclib}/api/**`);
    // LRCLIB knows no such recording: the exact lookup finds none, the search an empty list.
    await page.route(`${PUBLIC_SERVICE_ADDRESSES.lrclib}/api/**`, async (route) => {
      const exact = new URL(route.request().url()).pathname === '/api/get';
      services.requests.push(new URL(route.request().url()).pathname);
      await route.fulfill({
        status: exact ? 404 : 200,
        contentType: 'application/json',
        headers: { 'Access-Control-Allow-Origin': '*' },
        body: exact ? '{}' : '[]',
      });
    });
    await page.click('#nav-connections');
    await page.click('#retry-lyrics');
    await eventually(() => text(page, '#status')).toBe("Found lyrics in the track's tags.");
    expect(await text(page, '#sync-label')).toBe('LYRICS \u00b7 MANUAL SCROLL');
    expect(await text(page, '#plain-lyrics')).toBe('Words from the tags');
    expect(services.requests).toContain('/api/get');

    const before = services.requests.length;
    await page.evaluate(() => {
      window.fakeHost.localLyricsError = 'Command local_lyrics not found';
    });
    await page.click('#retry-lyrics');
    await eventually(() => text(page, '#sync-label')).toBe('NO MATCHING LYRICS');
    expect(services.requests.length).toBeGreaterThan(before);
    await page.close();
  });

  test('a lookup keeps its lyrics in the library, and after a reload they are shown with no request made', async () => {
    const { page, services } = await open();
    await eventually(() => text(page, '#sync-label')).toBe('LRCLIB \u00b7 LINE SYNC');
    // The entry is written once the catalogs have answered too.
    await eventually(() => libraryEntries(page)).toEqual(['["Song","Artist",""]']);
    const asked = [...services.requests];
    expect(asked).toContain(`${PUBLIC_SERVICE_ADDRESSES.lrclib}/api/get`);

    await page.reload();
    await eventually(() => text(page, '#status')).toBe('From your lyric library.');
    expect(await text(page, '#sync-label')).toBe('LRCLIB \u00b7 LINE SYNC');
    await eventually(() => text(page, '#lyric-stack .lyric.current')).toBe('First line');
    expect(await page.locator('#lyric-matches option').allTextContents()).toEqual([
      'Choose a recording\u2026',
      'Song \u00b7 Artist \u00b7 Album (3:00)',
    ]);
    expect(services.requests).toEqual(asked);
    expect(await page.evaluate(() => window.fakeHost.calls.filter((call) => call.startsWith('lyric_catalog')))).toEqual([]);
    await page.screenshot({ path: `${SHOTS}from-library.png` });

    // The settings row counts the entry and empties the library from the keyboard, asking once.
    await page.click('#nav-connections');
    await eventually(() => text(page, '#library-stats')).toBe('1 track \u00b7 1 kB');
    await page.focus('#clear-library');
    await page.keyboard.press('Enter');
    expect(await text(page, '#clear-library')).toBe('Clear library? Click again');
    await page.locator('.library-row').screenshot({ path: `${SHOTS}library-row-asking.png` });
    expect(await libraryEntries(page)).toHaveLength(1);
    await page.keyboard.press('Space');
    await eventually(() => text(page, '#library-stats')).toBe('0 tracks \u00b7 0 kB');
    expect(await text(page, '#clear-library')).toBe('Clear library');
    expect(await libraryEntries(page)).toEqual([]);
    await page.screenshot({ path: `${SHOTS}library-row-cleared.png` });
    await page.close();
  });
});

/** The keys of the lyric library's entries in the page's own IndexedDB. */
function libraryEntries(page: Page): Promise<string[]> {
  return page.evaluate(
    () =>
      new Promise<string[]>((resolve, reject) => {
        const opening = indexedDB.open('mirl-lyric-library');
        opening.onerror = () => reject(opening.error);
        opening.onsuccess = () => {
          const database = opening.result;
          if (!database.objectStoreNames.contains('entries')) {
            database.close();
            resolve([]);
            return;
          }
          const keys = database.transaction('entries').objectStore('entries').getAllKeys();
          keys.onsuccess = () => {
            database.close();
            resolve(keys.result.map(String));
          };
          keys.onerror = () => reject(keys.error);
        };
      }),
  );
}
