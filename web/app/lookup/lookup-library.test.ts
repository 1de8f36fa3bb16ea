import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { openDB } from 'idb';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useLoadedYamlReader } from '../../testing/yaml-reader-loaded';
import { record } from '../../lyrics/fixtures/sources/records';
import type { LrclibLookupResult } from '../../lyrics/lrclib';
import type { LyricRecord } from '../../lyrics/model';
import { libraryKey } from '../../lyrics/track-identity';
import { NOTHING_FOUND_LIFETIME_MS } from '../library/library-entry';
import { LIBRARY_DATABASE } from '../library/library-schema';
import { openLyricLibrary } from '../library/lyric-library';
import { RECORDS } from './fixtures/lookup-records';
import {
  FakeLocalHost,
  answer,
  importFile,
  session,
  shown,
  startPage,
  type Page,
  type PageOptions,
} from './fixtures/lookup-page';
import { LibraryMemory } from './library-memory';

useLoadedYamlReader();

// The lookup against the lyric library in fake-indexeddb: what one page
// keeps, the next page (a new lookup, as after a restart) shows.

const { lrclibLine, amllWord, lrcmuxWord } = RECORDS;
const live = record({
  id: 15,
  albumName: 'Live Album',
  duration: 230,
  syncedLyrics: '[00:02.00]Live words',
  plainLyrics: 'Live words',
});

const FROM_LIBRARY = 'From your lyric library.';
const UNAVAILABLE = 'The lyric library is unavailable; lyrics are looked up each time.';
const NO_MATCH = {
  sync: 'NO MATCHING LYRICS',
  status:
    'No matching timed lyrics returned by the enabled sources. This does not establish that timings are unavailable elsewhere.',
};
const MATCHED_LINE = {
  sync: 'LRCLIB \u00b7 LINE SYNC',
  status: 'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording. ',
};
const NOW = Date.UTC(2027, 0, 3, 12);
const TWELVE_LINES = Array.from({ length: 12 }, (_, i) => `[00:${String(10 + i)}.00]Line ${i + 1}`).join('\n');

let now = NOW;

/** Lets the store's own rounds run, which take more than promise callbacks; fails rather than spin for ever. */
async function until(done: () => boolean): Promise<void> {
  for (let round = 0; round < 1000; round += 1) {
    if (done()) return;
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  throw new Error('The awaited step never came');
}

interface LibraryPage extends Page {
  memory: LibraryMemory;
  /** How many writes and clears the library has reported. */
  writes(): number;
}

/** A new page and lookup on the library in the (fake) web view's IndexedDB, as after a restart. */
function libraryPage(
  options: Omit<PageOptions, 'memory'> = {},
  memory = new LibraryMemory(openLyricLibrary(), { clock: () => now }),
): LibraryPage {
  let writes = 0;
  let opened = false;
  // The first report is the opening's.
  memory.onChange(() => {
    if (opened) writes += 1;
    opened = true;
  });
  return { ...startPage({ ...options, memory }), memory, writes: () => writes };
}

type Outcome<T> = T | Error;

interface Answers {
  lrclib: Outcome<LrclibLookupResult>;
  liriqo?: Outcome<LyricRecord | null>;
  amll?: Outcome<LyricRecord | null>;
  /** Given when the catalogs are asked. */
  catalogs?: Outcome<LyricRecord | null>;
}

function give<T>(call: { answer(value: T): void; fail(error: unknown): void }, value: Outcome<T>): void {
  if (value instanceof Error) call.fail(value);
  else call.answer(value);
}

function watch(run: Promise<void>): () => boolean {
  let done = false;
  void run.then(() => (done = true));
  return () => done;
}

/** Starts a run, answers its sources as they are asked, and waits for its end (and its write). */
async function answerRun(page: Page, start: () => Promise<void>, answers: Answers): Promise<void> {
  const asked = { lrclib: page.lrclib.calls.length, catalogs: page.catalogs.calls.length };
  const run = start();
  const ended = watch(run);
  await until(() => page.lrclib.calls.length > asked.lrclib && page.amll.calls.length > asked.lrclib);
  give(page.lrclib.last(), answers.lrclib);
  give(page.liriqo.last(), answers.liriqo ?? null);
  give(page.amll.last(), answers.amll ?? null);
  await until(() => ended() || page.catalogs.calls.length > asked.catalogs);
  if (!ended()) give(page.catalogs.last(), answers.catalogs ?? null);
  await run;
}

async function lookUp(page: Page, answers: Answers, track = session()): Promise<void> {
  await answerRun(page, () => page.lookup.lookUpLyrics(track), answers);
}

/** A run that must end without asking any source: it fails here if it waits for one. */
async function lookUpFromLibrary(page: Page, track = session()): Promise<void> {
  await until(watch(page.lookup.lookUpLyrics(track)));
  expect(networkCalls(page)).toBe(0);
}

const networkCalls = (page: Page): number =>
  page.lrclib.calls.length + page.liriqo.calls.length + page.amll.calls.length + page.catalogs.calls.length;

function pick(page: Page, value: string): void {
  page.elements.lyricMatches.value = value;
  page.elements.lyricMatches.dispatchEvent(new Event('change'));
}

beforeEach(() => {
  vi.stubGlobal('indexedDB', new IDBFactory());
  localStorage.clear();
  now = NOW;
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('a lookup with the lyric library', () => {
  test.each([
    {
      name: "LRCLIB's line match with its recordings",
      answers: { lrclib: answer(lrclibLine, [live]) },
      sync: 'LRCLIB \u00b7 LINE SYNC',
    },
    {
      name: "a catalog's word record, listed after the others",
      answers: { lrclib: answer(lrclibLine, [live]), catalogs: lrcmuxWord },
      sync: 'lrcmux \u00b7 native words \u00b7 WORD TIMINGS',
    },
    { name: "AMLL's word record before LRCLIB's", answers: { lrclib: answer(lrclibLine), amll: amllWord }, sync: 'AMLL TTML \u00b7 WORD TIMINGS' },
  ])('$name is shown again by the next page, from another player, with no source asked', async ({ answers, sync }) => {
    const first = libraryPage();
    await lookUp(first, answers);
    const seen = { ...shown(first), plain: first.state.plainLyrics };
    expect(seen.sync).toBe(sync);

    const next = libraryPage();
    await lookUpFromLibrary(next, session({ id: 'firefox' }));
    expect({ ...shown(next), plain: next.state.plainLyrics }).toEqual({ ...seen, status: FROM_LIBRARY });
    expect(next.shell.at(-1)).toBe('invalidate');
  });

  test('a recording picked in the chooser comes back picked', async () => {
    const first = libraryPage();
    first.state.current = session();
    await lookUp(first, { lrclib: answer(lrclibLine, [live]) });
    const automatic = first.writes();
    pick(first, '15');
    const picked = shown(first);
    expect(picked).toMatchObject({ selected: '15', lines: ['Live words'] });
    await until(() => first.writes() > automatic);

    const next = libraryPage();
    await lookUpFromLibrary(next);
    expect(shown(next)).toEqual({ ...picked, status: FROM_LIBRARY });
  });

  test.each([
    { name: 'an LRC file', file: 'night.lrc', content: TWELVE_LINES, sync: 'IMPORTED \u00b7 LINE SYNC', count: 12 },
    {
      name: 'a word-timed TTML file',
      file: 'night.ttml',
      content:
        '<tt xmlns="http://www.w3.org/ns/ttml"><body><div><p begin="10s" end="12s">' +
        '<span begin="10s" end="11s">First</span> <span begin="11s" end="12s">line</span></p></div></body></tt>',
      sync: 'IMPORTED \u00b7 WORD SYNC',
      count: 1,
    },
  ])('$name imported comes back as imported, beside the plain lyrics that stood', async ({ file, content, sync, count }) => {
    const first = libraryPage();
    first.state.current = session();
    await lookUp(first, { lrclib: answer(lrclibLine, [live]) });
    const automatic = first.writes();
    await importFile(first, file, content);
    await until(() => first.writes() > automatic);
    const imported = shown(first);
    expect(imported).toMatchObject({ sync, chooser: false });

    const next = libraryPage();
    await lookUpFromLibrary(next);
    expect(shown(next)).toMatchObject({ sync, status: FROM_LIBRARY, chooser: false, lines: imported.lines });
    expect(next.state.lyricLines).toHaveLength(count);
    expect(next.state.lyricLines).toEqual(first.state.lyricLines);
    expect(next.state.plainLyrics).toBe('Hello world');
  });

  test('with nothing followed, a pick and an import are shown but not kept', async () => {
    const first = libraryPage();
    await lookUp(first, { lrclib: answer(lrclibLine, [live]) });
    const automatic = first.writes();
    pick(first, '15');
    await importFile(first, 'night.lrc', TWELVE_LINES);
    expect(shown(first).sync).toBe('IMPORTED \u00b7 LINE SYNC');

    const next = libraryPage();
    await lookUpFromLibrary(next);
    expect(shown(next)).toMatchObject({ sync: 'LRCLIB \u00b7 LINE SYNC', selected: '11' });
    expect(first.writes()).toBe(automatic);
  });

  test.each([
    {
      name: 'what the services find replaces the entry',
      retry: { lrclib: answer(lrclibLine), amll: amllWord },
      shownAfter: 'AMLL TTML \u00b7 WORD TIMINGS',
      next: { sync: 'AMLL TTML \u00b7 WORD TIMINGS', status: FROM_LIBRARY },
    },
    {
      name: 'nothing found replaces the entry',
      retry: { lrclib: answer(null) },
      shownAfter: NO_MATCH.sync,
      next: NO_MATCH,
    },
    {
      name: 'a failure leaves the entry as it was',
      retry: { lrclib: new Error('Lyrics service returned HTTP 503.') },
      shownAfter: 'LYRICS UNAVAILABLE',
      next: { sync: 'LRCLIB \u00b7 LINE SYNC', status: FROM_LIBRARY },
    },
  ])('Retry lyrics asks the services again: $name', async ({ retry, shownAfter, next }) => {
    const first = libraryPage();
    await lookUp(first, { lrclib: answer(lrclibLine, [live]) });

    const second = libraryPage();
    second.state.current = session();
    await lookUpFromLibrary(second);
    await answerRun(second, () => second.lookup.retryLyrics(), retry);
    expect(second.lrclib.calls).toHaveLength(1);
    expect(shown(second).sync).toBe(shownAfter);

    const third = libraryPage();
    await lookUpFromLibrary(third);
    expect(shown(third)).toMatchObject(next);
  });

  test('a source switch, too, asks the services rather than the library', async () => {
    const first = libraryPage();
    await lookUp(first, { lrclib: answer(lrclibLine) });
    const second = libraryPage();
    second.state.current = session();
    second.elements.expandedProvider.checked = false;
    second.elements.expandedProvider.dispatchEvent(new Event('change'));
    await until(() => second.lrclib.calls.length === 1);
    expect(second.liriqo.calls).toHaveLength(0);
  });

  test('nothing found is remembered for a day, then the services are asked again', async () => {
    const first = libraryPage();
    await lookUp(first, { lrclib: answer(null) });
    expect(shown(first)).toMatchObject(NO_MATCH);

    now = NOW + NOTHING_FOUND_LIFETIME_MS - 1;
    const within = libraryPage();
    await lookUpFromLibrary(within);
    expect(shown(within)).toMatchObject({ ...NO_MATCH, chooser: false });

    now = NOW + NOTHING_FOUND_LIFETIME_MS;
    const after = libraryPage();
    await lookUp(after, { lrclib: answer(lrclibLine) });
    expect(shown(after).sync).toBe('LRCLIB \u00b7 LINE SYNC');
  });

  test.each<{ name: string; answers: Answers }>([
    { name: 'LRCLIB fails', answers: { lrclib: new Error('Lyrics service returned HTTP 503.') } },
    { name: 'LRCLIB times out', answers: { lrclib: new DOMException('The operation timed out.', 'TimeoutError') as unknown as Error } },
    { name: 'LiriQo fails and the others find nothing', answers: { lrclib: answer(null), liriqo: new Error('LiriQo lookup failed (HTTP 502).') } },
    { name: 'AMLL fails and the others find nothing', answers: { lrclib: answer(null), amll: new Error('AMLL index unavailable') } },
    { name: 'the catalogs fail and the others find nothing', answers: { lrclib: answer(null), catalogs: new Error('Catalog requests busy') } },
    { name: 'only recordings of another length are found', answers: { lrclib: answer(null, [live]) } },
  ])('when $name nothing is kept, and the next page asks again', async ({ answers }) => {
    const first = libraryPage();
    await lookUp(first, answers);
    const next = libraryPage();
    await lookUp(next, { lrclib: answer(lrclibLine) });
    expect(next.lrclib.calls).toHaveLength(1);
    expect(shown(next).status).not.toBe(FROM_LIBRARY);
  });

  test('a broken entry is skipped: the services are asked and their answer replaces it', async () => {
    const made = await openLyricLibrary();
    if (made.kind === 'ready') made.library.close();
    const database = await openDB(LIBRARY_DATABASE);
    // A record without its names, as an older build or a damaged disk might leave it.
    const row = { kind: 'lyrics', record: { id: 1 }, candidates: [], choice: 'automatic', savedAt: NOW, lastUsedAt: NOW };
    await database.put('entries', { ...row, key: libraryKey(session()), bytes: 1 });
    database.close();

    const first = libraryPage();
    await lookUp(first, { lrclib: answer(lrclibLine) });
    expect(shown(first)).toMatchObject(MATCHED_LINE);
    const next = libraryPage();
    await lookUpFromLibrary(next);
    expect(shown(next)).toMatchObject({ sync: 'LRCLIB \u00b7 LINE SYNC', status: FROM_LIBRARY });
  });

  test('a full store: the lyrics found are shown as usual, and the next page asks again', async () => {
    vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(() => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    });
    const first = libraryPage();
    await lookUp(first, { lrclib: answer(lrclibLine) });
    expect(shown(first)).toMatchObject(MATCHED_LINE);
    const next = libraryPage();
    await lookUp(next, { lrclib: answer(lrclibLine) });
    expect(next.lrclib.calls).toHaveLength(1);
  });

  test('timed lyrics from the user\u2019s files win over a kept entry and are not kept themselves', async () => {
    const first = libraryPage();
    await lookUp(first, { lrclib: answer(lrclibLine) });
    const writes = first.writes();

    const local = new FakeLocalHost();
    const withFile = libraryPage({ local });
    const run = withFile.lookup.lookUpLyrics(session());
    local.answer({ origin: 'sidecar', name: 'Song.lrc', format: 'lrc', text: '[00:10.00]Own line\n' });
    await until(watch(run));
    expect(shown(withFile)).toMatchObject({ sync: 'LOCAL FILE \u00b7 LINE SYNC', status: 'Found local lyrics: Song.lrc.' });
    expect(withFile.writes()).toBe(0);

    const next = libraryPage();
    await lookUpFromLibrary(next);
    expect(shown(next)).toMatchObject({ sync: 'LRCLIB \u00b7 LINE SYNC', lines: ['Hello world'] });
    expect(first.writes()).toBe(writes);
  });
});

describe('without a usable store', () => {
  test.each([
    { name: 'IndexedDB is missing', factory: () => undefined },
    {
      name: 'opening is refused, as in a private mode',
      factory: () => ({
        open: () => {
          throw new DOMException('denied', 'SecurityError');
        },
      }),
    },
  ])('when $name the page looks lyrics up each time, and says so once', async ({ factory }) => {
    vi.stubGlobal('indexedDB', factory());
    const page = libraryPage();
    page.state.current = session();
    await lookUp(page, { lrclib: answer(lrclibLine, [live]) });
    expect(shown(page)).toMatchObject({ ...MATCHED_LINE, status: `${MATCHED_LINE.status} ${UNAVAILABLE}` });

    pick(page, '15');
    expect(shown(page).selected).toBe('15');
    await answerRun(page, () => page.lookup.retryLyrics(), { lrclib: answer(lrclibLine) });
    expect(page.lrclib.calls).toHaveLength(2);
    expect(shown(page).status).toBe(MATCHED_LINE.status);
  });

  test('a store that never answers holds the lookup back only until its wait runs out', async () => {
    const waits: (() => void)[] = [];
    let ranOut = false;
    const memory = new LibraryMemory(new Promise(() => undefined), {
      delay: () =>
        new Promise<void>((resolve) => {
          waits.push(resolve);
          if (ranOut) resolve();
        }),
    });
    const page = libraryPage({}, memory);
    const run = page.lookup.lookUpLyrics(session());
    for (let round = 0; round < 20; round += 1) await new Promise((resolve) => setTimeout(resolve, 0));
    expect(waits).toHaveLength(1);
    expect(page.lrclib.calls).toHaveLength(0);
    ranOut = true;
    waits[0]?.();
    await answerRun(page, () => run, { lrclib: answer(lrclibLine) });
    expect(shown(page).sync).toBe('LRCLIB \u00b7 LINE SYNC');
  });
});

describe('the settings row "Lyric library"', () => {
  const row = (page: Page) => ({
    stats: page.elements.libraryStats.textContent,
    button: page.elements.clearLibrary.textContent,
    disabled: page.elements.clearLibrary.disabled,
  });

  test('shows the tracks and their size, and empties the library only when asked twice', async () => {
    const first = libraryPage();
    await until(() => row(first).stats === '0 tracks \u00b7 0 kB');
    await lookUp(first, { lrclib: answer(lrclibLine, [live]) });
    await lookUp(first, { lrclib: answer(null) }, session({ title: 'Other song' }));
    await until(() => row(first).stats?.startsWith('2 tracks') === true);
    expect(row(first)).toEqual({ stats: '2 tracks \u00b7 1 kB', button: 'Clear library', disabled: false });

    first.elements.clearLibrary.click();
    expect(row(first).button).toBe('Clear library? Click again');
    // Asking is not clearing: a new page still finds the lyrics.
    await lookUpFromLibrary(libraryPage());

    const page = libraryPage();
    await until(() => row(page).stats?.startsWith('2 tracks') === true);
    page.elements.clearLibrary.click();
    page.elements.clearLibrary.click();
    expect(row(page).button).toBe('Clear library');
    await until(() => row(page).stats === '0 tracks \u00b7 0 kB');
    const next = libraryPage();
    await lookUp(next, { lrclib: answer(lrclibLine) });
    expect(next.lrclib.calls).toHaveLength(1);
  });

  test.each([
    { name: 'focus leaves the button', takeBack: (button: HTMLButtonElement) => button.dispatchEvent(new FocusEvent('blur')) },
    {
      name: 'Escape is pressed',
      takeBack: (button: HTMLButtonElement) =>
        button.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })),
    },
  ])('the question is taken back when $name', async ({ takeBack }) => {
    const first = libraryPage();
    await lookUp(first, { lrclib: answer(lrclibLine) });
    const button = first.elements.clearLibrary;
    button.click();
    takeBack(button);
    expect(button.textContent).toBe('Clear library');
    // The next activation asks again instead of clearing.
    button.click();
    expect(button.textContent).toBe('Clear library? Click again');
    await lookUpFromLibrary(libraryPage());
  });

  test('without a store the row says so and offers nothing to clear', async () => {
    vi.stubGlobal('indexedDB', undefined);
    const page = libraryPage();
    await until(() => row(page).stats !== '');
    expect(row(page)).toEqual({ stats: UNAVAILABLE, button: 'Clear library', disabled: true });
  });
});
