import { beforeEach, describe, expect, test } from 'vitest';
import { useLoadedYamlReader } from '../../testing/yaml-reader-loaded';
import { settleUntil } from '../../lyrics/fixtures/sources/fakes';
import type { LocalLyrics } from '../host-bridge';
import { RECORDS } from './fixtures/lookup-records';
import {
  FakeLocalHost,
  answer,
  asked,
  chooseFile,
  importFile,
  session,
  shown,
  startPage,
  type Page,
} from './fixtures/lookup-page';

useLoadedYamlReader();

const { lrclibLine, lrclibOther, lrclibPlain, amllWord, liriqoWord, lrcmuxWord } = RECORDS;

const TWELVE_LINES = Array.from({ length: 12 }, (_, i) => `[00:${String(10 + i)}.00]Line ${i + 1}`).join('\n');

beforeEach(() => {
  localStorage.clear();
});

describe('a lookup run', () => {
  test('shows an LRCLIB line match with its recordings, after the progress texts', async () => {
    const page = startPage();
    const run = page.lookup.lookUpLyrics(session());
    expect(shown(page).sync).toBe('FINDING LYRICS');
    expect(page.shell).toEqual(['reset', 'loading']);
    await asked(page);
    page.lrclib.last().onStatus?.('Looking up exact recording\u2026');
    expect(shown(page).status).toBe('Looking up exact recording\u2026');

    page.lrclib.last().answer(answer(lrclibLine, [lrclibOther]));
    page.liriqo.last().answer(null);
    page.amll.last().answer(null);
    await settleUntil(() => page.catalogs.calls.length === 1);
    page.catalogs.last().answer(null);
    await run;

    expect(shown(page)).toEqual({
      sync: 'LRCLIB \u00b7 LINE SYNC',
      status: 'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording. ',
      options: [
        ['', 'Choose a recording\u2026'],
        ['11', 'Song \u00b7 Artist \u00b7  (3:20)'],
        ['15', 'Song \u00b7 Artist \u00b7 Live Album (3:50)'],
      ],
      selected: '11',
      chooser: true,
      lines: ['Hello world'],
    });
    expect(page.elements.plainLyrics.textContent).toBe('Hello world');
    expect(page.state.plainLyrics).toBe('Hello world');
    expect(page.shell.at(-1)).toBe('invalidate');
    // Every source got the track and the run's signal.
    expect(page.catalogs.last().track).toMatchObject({ title: 'Song', artist: 'Artist', duration: 200 });
    expect(page.lrclib.last().signal).toBe(page.catalogs.last().signal);
  });

  test.each([
    {
      name: 'a word-timed AMLL record is shown before LRCLIB line timing, and the catalogs are left alone',
      lrclib: answer(lrclibLine),
      liriqo: null,
      amll: amllWord,
      catalogs: undefined,
      sync: 'AMLL TTML \u00b7 WORD TIMINGS',
      status: 'Matched: Song \u00b7 Artist (3:20). Word timestamps available; untimed lines retain line sync. ',
      options: ['', '-3', '11'],
      selected: '-3',
    },
    {
      name: 'a catalog record joins the end of the chooser and is shown',
      lrclib: answer(lrclibLine),
      liriqo: null,
      amll: null,
      catalogs: lrcmuxWord,
      sync: 'lrcmux \u00b7 native words \u00b7 WORD TIMINGS',
      status: 'Matched: Song \u00b7 Artist (3:20). Word timestamps available; untimed lines retain line sync. ',
      options: ['', '11', '-1000003'],
      selected: '-1000003',
    },
    {
      name: 'a catalog failure is appended after the visible lyrics, then the expanded source failure',
      lrclib: answer(lrclibLine),
      liriqo: new Error('LiriQo lookup failed (HTTP 502).'),
      amll: null,
      catalogs: 'Catalog requests busy',
      sync: 'LRCLIB \u00b7 LINE SYNC',
      status:
        'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording.  ' +
        'Additional catalogs unavailable: Catalog requests busy Available lyrics remain visible. ' +
        'Expanded source failed: Error: LiriQo lookup failed (HTTP 502). Retry later; this is not a confirmed absence of word data.',
      options: ['', '11'],
      selected: '11',
    },
    {
      name: 'LRCLIB failing with nothing found anywhere fails the run with its error',
      lrclib: new Error('Lyrics service returned HTTP 400.'),
      liriqo: null,
      amll: new Error('Word catalog unavailable'),
      catalogs: null,
      sync: 'LYRICS UNAVAILABLE',
      status: 'Provider request failed; availability is unknown. Error: Lyrics service returned HTTP 400.',
      options: [''],
      selected: '',
    },
    {
      name: 'an LRCLIB time-out says so',
      lrclib: new DOMException('The operation timed out.', 'TimeoutError'),
      liriqo: null,
      amll: null,
      catalogs: null,
      sync: 'LYRICS UNAVAILABLE',
      status: 'Lyrics lookup timed out. Use Retry lyrics.',
      options: [''],
      selected: '',
    },
    {
      name: 'no record and no recordings',
      lrclib: answer(null),
      liriqo: null,
      amll: null,
      catalogs: null,
      sync: 'NO MATCHING LYRICS',
      status:
        'No matching timed lyrics returned by the enabled sources. This does not establish that timings are unavailable elsewhere.',
      options: [''],
      selected: '',
    },
  ])('$name', async (c) => {
    const page = startPage();
    const run = page.lookup.lookUpLyrics(session());
    await asked(page);
    const settle = <T>(call: { answer(value: T): void; fail(error: unknown): void }, value: T | Error | DOMException) => {
      if (value instanceof Error || value instanceof DOMException) call.fail(value);
      else call.answer(value);
    };
    settle(page.lrclib.last(), c.lrclib);
    settle(page.liriqo.last(), c.liriqo);
    settle(page.amll.last(), c.amll);
    if (c.catalogs !== undefined) {
      await settleUntil(() => page.catalogs.calls.length === 1);
      if (typeof c.catalogs === 'string') page.catalogs.last().fail(c.catalogs);
      else page.catalogs.last().answer(c.catalogs);
    }
    await run;
    const seen = shown(page);
    expect({ sync: seen.sync, status: seen.status, options: seen.options.map(([value]) => value), selected: seen.selected }).toEqual({
      sync: c.sync,
      status: c.status,
      options: c.options,
      selected: c.selected,
    });
    expect(page.catalogs.calls).toHaveLength(c.catalogs === undefined ? 0 : 1);
    expect(seen.chooser).toBe(c.options.length > 1);
  });

  test('outside the shell the catalogs are never asked, whatever the switch says', async () => {
    const page = startPage({ insideShell: false });
    const run = page.lookup.lookUpLyrics(session());
    await asked(page);
    page.lrclib.last().fail(new Error('Lyrics service returned HTTP 400.'));
    page.liriqo.last().answer(null);
    page.amll.last().answer(null);
    await run;
    expect(page.catalogs.calls).toHaveLength(0);
    expect(shown(page).sync).toBe('LYRICS UNAVAILABLE');
  });

  test('without the expanded source LiriQo is not asked', async () => {
    const page = startPage();
    page.elements.expandedProvider.checked = false;
    void page.lookup.lookUpLyrics(session());
    await asked(page);
    expect(page.liriqo.calls).toHaveLength(0);
  });

  test('a track without an artist asks no source, and Retry lyrics gives the same', async () => {
    const page = startPage();
    page.state.current = session({ artist: '' });
    await page.lookup.lookUpLyrics(page.state.current);
    page.elements.retryLyrics.click();
    await Promise.resolve();
    expect(shown(page)).toMatchObject({
      sync: 'TRACK METADATA INCOMPLETE',
      status: 'This player has not shared an artist and title. You can import an LRC file.',
    });
    expect(page.lrclib.calls.length + page.amll.calls.length + page.liriqo.calls.length).toBe(0);
  });
});

describe('races', () => {
  test('a new track supersedes the waiting run: its late answers and progress change nothing', async () => {
    const page = startPage();
    const first = page.lookup.lookUpLyrics(session({ title: 'Song' }));
    await asked(page);
    const old = { lrclib: page.lrclib.last(), liriqo: page.liriqo.last(), amll: page.amll.last() };
    const second = page.lookup.lookUpLyrics(session({ title: 'Song', album: 'Other' }));
    await asked(page, 2);
    expect(old.lrclib.signal.aborted).toBe(true);

    page.lrclib.last().answer(answer(lrclibLine));
    page.liriqo.last().answer(null);
    page.amll.last().answer(null);
    await settleUntil(() => page.catalogs.calls.length === 1);
    page.catalogs.last().answer(null);
    await second;
    const after = shown(page);

    old.lrclib.onStatus?.('Searching for genuine word timings\u2026');
    old.lrclib.answer(answer(lrclibOther));
    old.liriqo.fail(new Error('LiriQo lookup failed (HTTP 502).'));
    old.amll.answer(amllWord);
    await first;
    expect(shown(page)).toEqual(after);
    expect(page.catalogs.calls).toHaveLength(1);
  });

  test('a recording picked while the catalogs are asked stays; their late answer is dropped', async () => {
    const page = startPage();
    const run = page.lookup.lookUpLyrics(session());
    await asked(page);
    page.lrclib.last().answer(answer(lrclibLine, [lrclibOther]));
    page.liriqo.last().answer(null);
    page.amll.last().answer(null);
    await settleUntil(() => page.catalogs.calls.length === 1);

    page.elements.lyricMatches.value = '15';
    page.elements.lyricMatches.dispatchEvent(new Event('change'));
    const picked = shown(page);
    expect(picked).toMatchObject({
      sync: 'LRCLIB \u00b7 LINE SYNC',
      status: 'Manually selected: Song \u00b7 Artist (3:50). Only line timing available for this recording. Timing may differ.',
      selected: '15',
    });
    expect(page.catalogs.last().signal.aborted).toBe(true);

    page.catalogs.last().answer(lrcmuxWord);
    await run;
    expect(shown(page)).toEqual(picked);
  });

  test('an import while a run is in flight stands against its late answers', async () => {
    const page = startPage();
    const run = page.lookup.lookUpLyrics(session());
    await asked(page);
    chooseFile(page.elements.lrc, 'night.lrc', TWELVE_LINES);
    await settleUntil(() => page.state.lyricLines.length === 12);
    const imported = shown(page);
    expect(imported).toMatchObject({
      sync: 'IMPORTED \u00b7 LINE SYNC',
      status: 'Loaded 12 timed lines from night.lrc.',
      chooser: false,
    });

    page.lrclib.last().answer(answer(lrclibLine));
    page.liriqo.last().answer(liriqoWord);
    page.amll.last().answer(null);
    await run;
    expect(shown(page)).toEqual(imported);
    expect(page.catalogs.calls).toHaveLength(0);
  });

  test('a lookup that starts while a file is read wins over the file', async () => {
    const page = startPage();
    let release: (text: string) => void = () => undefined;
    const file = Object.assign(new File(['x'], 'late.lrc'), {
      text: () => new Promise<string>((resolve) => (release = resolve)),
    });
    Object.defineProperty(page.elements.lrc, 'files', { value: [file] });
    const reading = page.lookup.importLyricsFile();
    void page.lookup.lookUpLyrics(session());
    release(TWELVE_LINES);
    await reading;
    expect(shown(page)).toMatchObject({ sync: 'FINDING LYRICS', lines: [] });
  });
});

describe('the lyric tools', () => {
  test('the first option of the chooser picks nothing', async () => {
    const page = startPage();
    const run = page.lookup.lookUpLyrics(session());
    await asked(page);
    page.lrclib.last().answer(answer(lrclibLine, [lrclibOther]));
    page.liriqo.last().answer(null);
    page.amll.last().answer(null);
    await settleUntil(() => page.catalogs.calls.length === 1);
    const before = shown(page);
    page.elements.lyricMatches.value = '';
    page.elements.lyricMatches.dispatchEvent(new Event('change'));
    expect(shown(page)).toEqual({ ...before, selected: '' });
    expect(page.catalogs.last().signal.aborted).toBe(false);
    page.catalogs.last().answer(null);
    await run;
  });

  test.each([
    { input: 'localLyrics', key: 'mirl-local-lyrics' },
    { input: 'expandedProvider', key: 'mirl-expanded-provider' },
    { input: 'additionalCatalogs', key: 'mirl-additional-catalogs' },
  ] as const)('$key is stored on change and runs a new lookup of the followed session', async ({ input, key }) => {
    const page = startPage();
    const control = page.elements[input];
    control.checked = false;
    control.dispatchEvent(new Event('change'));
    expect(localStorage.getItem(key)).toBe('false');
    expect(page.lrclib.calls).toHaveLength(0);

    page.state.current = session({ title: 'Followed' });
    control.checked = true;
    control.dispatchEvent(new Event('change'));
    expect(localStorage.getItem(key)).toBe('true');
    await asked(page);
    expect(page.lrclib.last().track).toMatchObject({ title: 'Followed' });
    expect(page.lrclib.last().track).not.toBe(page.state.current);
  });

  test('Retry lyrics with nothing followed asks the user to start music', () => {
    const page = startPage();
    page.elements.retryLyrics.click();
    expect(shown(page).status).toBe('Start music in a player to look up its lyrics.');
    expect(page.lrclib.calls).toHaveLength(0);
  });
});

describe('lyrics from local files', () => {
  const TIMED_LRC = '[00:10.00]First line\n[00:12.00]Second line\n';
  const WORD_TTML =
    '<tt xmlns="http://www.w3.org/ns/ttml"><body><div><p begin="10s" end="12s">' +
    '<span begin="10s" end="11s">First</span> <span begin="11s" end="12s">line</span></p></div></body></tt>';
  const LYRICSFILE = 'version: "1.0"\nlines:\n  - {text: First line, start_ms: 10000}\n';
  const PLAIN: LocalLyrics = { origin: 'sidecar', name: 'Song.txt', format: 'text', text: 'Hello from my files' };
  const PLAIN_TAGS: LocalLyrics = { ...PLAIN, origin: 'tags', name: 'Song.flac' };
  const LOCAL_ID = '-1000005';
  const SHOWN_FROM_FILE = {
    sync: 'LYRICS \u00b7 MANUAL SCROLL',
    status: 'Found local lyrics: Song.txt.',
    selected: LOCAL_ID,
    plain: 'Hello from my files',
  };

  /** Requests of the network sources and the catalogs, counted together. */
  const networkCalls = (page: Page): number =>
    page.lrclib.calls.length + page.liriqo.calls.length + page.amll.calls.length + page.catalogs.calls.length;

  test.each([
    {
      name: 'a sidecar LRC',
      found: { origin: 'sidecar', name: 'Song.lrc', format: 'lrc', text: TIMED_LRC },
      sync: 'LOCAL FILE \u00b7 LINE SYNC',
      status: 'Found local lyrics: Song.lrc.',
      lines: ['First line', 'Second line'],
    },
    {
      name: 'a word-timed TTML in the tags',
      found: { origin: 'tags', name: 'Song.flac', format: 'ttml', text: WORD_TTML },
      sync: 'FILE TAGS \u00b7 WORD TIMINGS',
      status: "Found lyrics in the track's tags.",
      lines: ['First line'],
    },
    {
      name: 'a Lyricsfile in the lyric folder',
      found: { origin: 'folder', name: 'Artist - Song.yaml', format: 'lyricsfile', text: LYRICSFILE },
      sync: 'LOCAL FILE \u00b7 LINE SYNC',
      status: 'Found local lyrics: Artist - Song.yaml.',
      lines: ['First line'],
    },
  ] satisfies { found: LocalLyrics; [key: string]: unknown }[])(
    'timed lyrics from $name are shown at once, and no network source is asked',
    async ({ found, sync, status, lines }) => {
      const local = new FakeLocalHost();
      const page = startPage({ local });
      const run = page.lookup.lookUpLyrics(session());
      expect(shown(page).sync).toBe('FINDING LYRICS');
      local.answer(found);
      await run;
      expect(shown(page)).toMatchObject({ sync, status, lines, chooser: false });
      expect(local.calls).toEqual(['local_lyrics {"id":"spotify"}']);
      expect(networkCalls(page)).toBe(0);
      expect(page.shell.at(-1)).toBe('invalidate');
    },
  );

  test('timed local lyrics are shown for a track the network cannot be asked about', async () => {
    const local = new FakeLocalHost();
    const page = startPage({ local });
    const run = page.lookup.lookUpLyrics(session({ artist: '' }));
    local.answer({ origin: 'sidecar', name: 'Song.lrc', format: 'lrc', text: TIMED_LRC });
    await run;
    expect(shown(page)).toMatchObject({ sync: 'LOCAL FILE \u00b7 LINE SYNC', status: 'Found local lyrics: Song.lrc.' });
    expect(networkCalls(page)).toBe(0);
  });

  test.each([
    {
      name: "LRCLIB's line timing beats plain local lyrics",
      lrclib: answer(lrclibLine),
      amll: null,
      catalogs: null,
      sync: 'LRCLIB \u00b7 LINE SYNC',
      status: 'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording. ',
      options: ['', '11', LOCAL_ID],
      selected: '11',
      plain: 'Hello world',
    },
    {
      name: "AMLL's word timing beats plain local lyrics that stood in for LRCLIB's plain ones",
      lrclib: answer(lrclibPlain),
      amll: amllWord,
      catalogs: undefined,
      sync: 'AMLL TTML \u00b7 WORD TIMINGS',
      status: 'Matched: Song \u00b7 Artist (3:20). Word timestamps available; untimed lines retain line sync. ',
      options: ['', '-3', LOCAL_ID, '13'],
      selected: '-3',
      plain: '',
    },
    {
      name: "a catalog's word timing beats plain local lyrics",
      lrclib: answer(null),
      amll: null,
      catalogs: lrcmuxWord,
      sync: 'lrcmux \u00b7 native words \u00b7 WORD TIMINGS',
      status: 'Matched: Song \u00b7 Artist (3:20). Word timestamps available; untimed lines retain line sync. ',
      options: ['', LOCAL_ID, '-1000003'],
      selected: '-1000003',
      plain: '',
    },
    {
      name: 'plain local lyrics are shown when the network has nothing',
      lrclib: answer(null),
      amll: null,
      catalogs: null,
      ...SHOWN_FROM_FILE,
      options: ['', LOCAL_ID],
    },
    {
      name: "plain local lyrics stand in for LRCLIB's plain ones",
      lrclib: answer(lrclibPlain),
      amll: null,
      catalogs: null,
      ...SHOWN_FROM_FILE,
      options: ['', LOCAL_ID, '13'],
    },
    {
      name: 'plain local lyrics are shown, not a failure, when LRCLIB fails',
      lrclib: new Error('Lyrics service returned HTTP 400.'),
      amll: null,
      catalogs: null,
      ...SHOWN_FROM_FILE,
      options: ['', LOCAL_ID],
    },
  ])('$name', async (c) => {
    const local = new FakeLocalHost();
    const page = startPage({ local });
    const run = page.lookup.lookUpLyrics(session());
    local.answer(PLAIN);
    await asked(page);
    if (c.lrclib instanceof Error) page.lrclib.last().fail(c.lrclib);
    else page.lrclib.last().answer(c.lrclib);
    page.liriqo.last().answer(null);
    page.amll.last().answer(c.amll);
    if (c.catalogs !== undefined) {
      await settleUntil(() => page.catalogs.calls.length === 1);
      page.catalogs.last().answer(c.catalogs);
    }
    await run;
    const { options, ...seen } = shown(page);
    expect({ ...seen, values: options.map(([value]) => value), plain: page.state.plainLyrics }).toMatchObject({
      sync: c.sync,
      status: c.status,
      values: c.options,
      selected: c.selected,
      plain: c.plain,
    });
  });

  test("plain lyrics from the tags say where they came from", async () => {
    const local = new FakeLocalHost();
    const page = startPage({ local });
    const run = page.lookup.lookUpLyrics(session());
    local.answer(PLAIN_TAGS);
    await asked(page);
    page.lrclib.last().answer(answer(null));
    page.liriqo.last().answer(null);
    page.amll.last().answer(null);
    await settleUntil(() => page.catalogs.calls.length === 1);
    page.catalogs.last().answer(null);
    await run;
    expect(shown(page)).toMatchObject({ sync: 'LYRICS \u00b7 MANUAL SCROLL', status: "Found lyrics in the track's tags." });
  });

  test.each([
    { name: 'the host answers nothing', settle: (local: FakeLocalHost) => local.answer(null) },
    { name: 'the command fails', settle: (local: FakeLocalHost) => local.fail('Command local_lyrics not found') },
    { name: 'the host takes too long', settle: (local: FakeLocalHost) => local.runOut() },
    { name: 'the answer has another shape', settle: (local: FakeLocalHost) => local.answer('[00:01.00]x') },
    {
      name: 'the file does not parse',
      settle: (local: FakeLocalHost) => local.answer({ origin: 'sidecar', name: 'Song.ttml', format: 'ttml', text: '<tt' }),
    },
    {
      name: 'the file is blank',
      settle: (local: FakeLocalHost) => local.answer({ origin: 'folder', name: 'Song.lrc', format: 'text', text: ' \n' }),
    },
  ])('when $name, the network is asked as usual', async ({ settle }) => {
    const local = new FakeLocalHost();
    const page = startPage({ local });
    const run = page.lookup.lookUpLyrics(session());
    settle(local);
    await asked(page);
    page.lrclib.last().answer(answer(lrclibLine));
    page.liriqo.last().answer(null);
    page.amll.last().answer(amllWord);
    await run;
    expect(shown(page)).toMatchObject({ sync: 'AMLL TTML \u00b7 WORD TIMINGS', options: [['', 'Choose a recording\u2026'], ['-3', expect.any(String)], ['11', expect.any(String)]] });
    expect(local.calls).toEqual(['local_lyrics {"id":"spotify"}']);
  });

  test('a late local answer after the wait ran out changes nothing', async () => {
    const local = new FakeLocalHost();
    const page = startPage({ local });
    const run = page.lookup.lookUpLyrics(session());
    local.runOut();
    await asked(page);
    local.answer({ origin: 'sidecar', name: 'Song.lrc', format: 'lrc', text: TIMED_LRC });
    page.lrclib.last().answer(answer(lrclibLine));
    page.liriqo.last().answer(null);
    page.amll.last().answer(amllWord);
    await run;
    expect(shown(page).sync).toBe('AMLL TTML \u00b7 WORD TIMINGS');
  });

  test.each([
    { name: 'with the setting off', insideShell: true, setting: false },
    { name: 'outside the desktop app', insideShell: false, setting: true },
  ])('$name the files are not asked, and the network is', async ({ insideShell, setting }) => {
    const local = new FakeLocalHost();
    const page = startPage({ local, insideShell });
    page.elements.localLyrics.checked = setting;
    void page.lookup.lookUpLyrics(session());
    await asked(page);
    expect(local.calls).toEqual([]);
  });

  test('a run superseded while the files are asked ends silently', async () => {
    const local = new FakeLocalHost();
    const page = startPage({ local });
    const first = page.lookup.lookUpLyrics(session({ title: 'Old' }));
    void page.lookup.lookUpLyrics(session({ title: 'New' }));
    local.answer(null, 1);
    await asked(page);
    const before = shown(page);
    local.answer({ origin: 'sidecar', name: 'Old.lrc', format: 'lrc', text: TIMED_LRC }, 0);
    await first;
    expect(shown(page)).toEqual(before);
    expect(page.lrclib.calls.map((call) => call.track.title)).toEqual(['New']);
  });
});

describe('importLyricsFile', () => {
  test('a 3 MB file is refused and the run in flight goes on', async () => {
    const page = startPage();
    const run = page.lookup.lookUpLyrics(session());
    await asked(page);
    chooseFile(page.elements.lrc, 'big.lrc', 'a'.repeat(3_000_000));
    expect(shown(page).status).toBe('Please choose an LRC file smaller than 2 MB.');
    expect(page.lrclib.last().signal.aborted).toBe(false);

    page.lrclib.last().answer(answer(lrclibLine));
    page.liriqo.last().answer(null);
    page.amll.last().answer(amllWord);
    await run;
    expect(shown(page).sync).toBe('AMLL TTML \u00b7 WORD TIMINGS');
  });

  test('a file that does not parse leaves the shown lyrics and says why', async () => {
    const page = startPage();
    const run = page.lookup.lookUpLyrics(session());
    await asked(page);
    page.lrclib.last().answer(answer(lrclibLine, [lrclibOther]));
    page.liriqo.last().answer(null);
    page.amll.last().answer(amllWord);
    await run;
    const lines = page.state.lyricLines;

    await importFile(page, 'song.yaml', 'version: 1.0\nlines: []\n');
    expect(shown(page)).toMatchObject({
      status: 'Error: Unsupported Lyricsfile version or lines.',
      sync: 'AMLL TTML \u00b7 WORD TIMINGS',
      chooser: false,
    });
    expect(page.state.lyricLines).toBe(lines);
    // The old options stay in the hidden chooser, but none of them picks a recording any more.
    page.elements.lyricMatches.value = '15';
    page.elements.lyricMatches.dispatchEvent(new Event('change'));
    expect(page.state.lyricLines).toBe(lines);
  });

  test('a file without timed lines keeps the plain lyrics and says so', async () => {
    const page = startPage();
    page.lookup.applyLyricRecord(lrclibLine, false);
    await importFile(page, 'words.txt', 'just words');
    expect(shown(page)).toMatchObject({ sync: 'NO TIMESTAMPS', status: 'No valid timed lines found.', lines: [] });
    expect(page.state.plainLyrics).toBe('Hello world');
  });
});

