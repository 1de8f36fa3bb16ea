// The lyric lookup end to end: the real window follows the demo player's "Song" by "Artist",
// asks local fakes of LRCLIB, the AMLL database and LiriQo itself and the word catalogs through
// the host, and shows what a user would see. Nothing here reaches the network.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  click,
  demoPlayerBinary,
  demoSong,
  element,
  onStop,
  seekDemoPlayer,
  startDesktop,
  startFollowingApp,
  stopAll,
  stopProcess,
  temporaryDirectory,
  text,
  waitFor,
  waitForText,
} from './harness.mjs';
import { startLyricServices } from '../fakes/lyric-services.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const screenshots = join(here, '..', '..', 'out', 'e2e');
const TRACK_ID = '/org/mirl/track/1';

const LINES = [
  [5, 'Near the start'],
  [60, 'In the middle'],
  [120, 'Toward the end'],
];
const lrc = (lines) =>
  lines
    .map(([seconds, text]) => `[${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}.00]${text}`)
    .join('\n');

const RECORD = {
  id: 501,
  trackName: 'Song',
  artistName: 'Artist',
  albumName: 'Album',
  duration: 180,
  instrumental: false,
  plainLyrics: LINES.map(([, text]) => text).join('\n'),
  syncedLyrics: lrc(LINES),
};
// The same song at another length: listed, but no close match.
const OTHER_RECORDING = { ...RECORD, id: 502, albumName: 'Live Album', duration: 200 };

// Word-timed lines that fit the 180 s track, with the document's own length.
const WORD_TTML =
  '<?xml version="1.0" encoding="UTF-8"?><tt xmlns="http://www.w3.org/ns/ttml"><body dur="180s"><div>' +
  LINES.map(
    ([start, text]) =>
      `<p begin="${start}s" end="${start + 4}s">` +
      text
        .split(' ')
        .map((word, i) => `<span begin="${start + i}s" end="${start + i + 1}s">${word}</span>`)
        .join(' ') +
      '</p>',
  ).join('') +
  '</div></body></tt>';

// The host's catalogs answer from the shared HTTPS fake; a path nobody scripted answers 404.
async function startCatalogFake() {
  const dir = temporaryDirectory('mirl-catalogs-');
  const fake = spawn('/usr/bin/python3', [join(here, '..', 'fakes', 'https_fake.py'), '--dir', dir, '--exit-on-stdin-eof'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  onStop(() => stopProcess(fake));
  const lines = createInterface({ input: fake.stdout });
  for await (const line of lines) {
    const ready = /^READY (\d+) (\d+) (.+)$/.exec(line);
    if (!ready) continue;
    const [, https, plain, caFile] = ready;
    return {
      caFile,
      address: (name) => `https://127.0.0.1:${https}/route/${name}`,
      // The control endpoints answer on the plain port too.
      stats: () => fetch(`http://127.0.0.1:${plain}/_control/stats`).then((answer) => answer.json()),
    };
  }
  throw new Error('the HTTPS fake did not start');
}

// Chooses a file through the file input, as WebDriver hands a path to it.
async function chooseFile(app, path) {
  await app.command('POST', `/element/${await element(app, '#lrc')}/value`, { text: path });
}

const seek = (bus, seconds) => seekDemoPlayer(bus, TRACK_ID, seconds);

describe('lyrics end to end', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  let app;
  let bus;
  let services;
  let catalogs;
  let files;

  before(async () => {
    const desktop = await startDesktop();
    mkdirSync(screenshots, { recursive: true });
    files = temporaryDirectory('mirl-lyric-files-');
    services = await startLyricServices();
    onStop(() => services.close());
    services.answers.lrclibExact = RECORD;
    services.answers.lrclibSearch = [RECORD, OTHER_RECORDING];
    // The index is read once per page, so the entry is there from the start; its file is not yet.
    services.answers.amllIndex = [
      { metadata: [['musicName', ['Song']], ['artists', ['Artist']]], rawLyricFile: 'song-artist.ttml' },
    ];
    catalogs = await startCatalogFake();
    ({ app, bus } = await startFollowingApp({
      desktop,
      players: [demoSong({ position: 10, status: 'Playing', trackId: TRACK_ID })],
      services,
      extra: {
        MIRL_TEST_CATALOG_LRCMUX: catalogs.address('lrcmux'),
        MIRL_TEST_CATALOG_BETTERLYRICS: catalogs.address('betterlyrics'),
        MIRL_TEST_CA_FILE: catalogs.caFile,
      },
    }));
  });

  after(stopAll);

  test('the playing track shows LRCLIB line sync and the line of its position', async () => {
    await waitForText(app, '#sync-label', 'LRCLIB \u00b7 LINE SYNC');
    assert.equal(
      await text(app, '#status'),
      'Matched: Song \u00b7 Artist (3:00). Only line timing available for this recording. ',
    );
    await waitForText(app, '#lyric-stack .lyric.current', 'Near the start');
    seek(bus, 65);
    await waitForText(app, '#lyric-stack .lyric.current', 'In the middle');

    assert.deepEqual(services.requestsTo('lrclib'), [
      'lrclib /api/get?track_name=Song&artist_name=Artist&album_name=Album&duration=180',
      'lrclib /api/search?track_name=Song&artist_name=Artist',
    ]);
    assert.deepEqual(services.requestsTo('liriqo'), ['liriqo /v1/lyrics?title=Song&artist=Artist&duration=180']);
    // No word timings yet, so both catalogs were asked through the host; neither knew the song.
    await waitFor(async () => (await catalogs.stats()).total === 2, 'both catalogs');
    assert.equal((await catalogs.stats()).last_path, '/route/betterlyrics/getLyrics');
    await app.screenshot(join(screenshots, 'lyrics-line-sync.png'));
  });

  test('a word-timed file in the AMLL database gives word timings on retry, without the catalogs', async () => {
    services.answers.amllFiles['song-artist.ttml'] = WORD_TTML;
    await click(app, '#nav-connections');
    await click(app, '#retry-lyrics');
    await waitForText(app, '#sync-label', 'AMLL TTML \u00b7 WORD TIMINGS');
    assert.equal(
      await text(app, '#status'),
      'Matched: Song \u00b7 Artist (3:00). Word timestamps available; untimed lines retain line sync. ',
    );
    assert.deepEqual(services.requestsTo('amll'), [
      'amll /metadata/raw-lyrics-index.jsonl',
      'amll /raw-lyrics/song-artist.ttml',
      'amll /raw-lyrics/song-artist.ttml',
    ]);
    assert.equal((await catalogs.stats()).total, 2);
  });

  test('choosing another recording shows it as manually selected', async () => {
    assert.deepEqual(
      await app.execute('return [...document.querySelectorAll("#lyric-matches option")].map((o) => o.value)'),
      ['', '-1', '501', '502'],
    );
    await click(app, '#lyric-matches option[value="502"]');
    await waitForText(
      app,
      '#status',
      'Manually selected: Song \u00b7 Artist (3:20). Only line timing available for this recording. Timing may differ.',
    );
    assert.equal(await text(app, '#sync-label'), 'LRCLIB \u00b7 LINE SYNC');
  });

  test('an LRC file imported through the file input replaces the lyrics', async () => {
    const path = join(files, 'night.lrc');
    writeFileSync(path, lrc([[1, 'Imported first'], [30, 'Imported second'], [170, 'Imported third']]));
    await chooseFile(app, path);
    await waitForText(app, '#sync-label', 'IMPORTED \u00b7 LINE SYNC');
    assert.equal(await text(app, '#status'), 'Loaded 3 timed lines from night.lrc.');
    await waitForText(app, '#lyric-stack .lyric.current', 'Imported second');
    await app.screenshot(join(screenshots, 'lyrics-imported.png'));
  });

  test('a 3 MB file is refused with its message and the lyrics stay', async () => {
    const path = join(files, 'huge.lrc');
    writeFileSync(path, Buffer.alloc(3_000_000, 'a'));
    await chooseFile(app, path);
    await waitForText(app, '#status', 'Please choose an LRC file smaller than 2 MB.');
    assert.equal(await text(app, '#sync-label'), 'IMPORTED \u00b7 LINE SYNC');
  });
});
