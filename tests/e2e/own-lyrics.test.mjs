// Lyrics the user keeps, translations under the line, and a hostile lyric file, end to end: the
// real window follows the demo player and shows what a user would see. Nothing here reaches the
// network: the lyric services are local fakes that record every request.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  captureWindow,
  click,
  demoSong,
  onStop,
  run,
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

const screenshots = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'out', 'e2e');

const LRC = '[00:00.00]Lights along the river\n[00:20.00]The line of the moment\n[00:40.00]And the one after\n';
const CURRENT = 'The line of the moment';

// Chooses an option of a select the way a user's click on it does.
async function choose(app, selector, value) {
  await click(app, '#nav-connections');
  await click(app, `${selector} option[value="${value}"]`);
  await click(app, '#nav-stage');
}

function silentTrack(path, comment) {
  const args = ['-n', ...(comment === undefined ? [] : ['--comment', comment]), path, 'trim', '0', '2'];
  const made = run('sox', args);
  assert.equal(made.status, 0, made.stderr);
  return path;
}

let desktop;
let services;

before(async () => {
  desktop = await startDesktop();
  mkdirSync(screenshots, { recursive: true });
  services = await startLyricServices();
  onStop(() => services.close());
});

after(stopAll);

async function openWith({ player, extra = {}, dataHome = temporaryDirectory('mirl-own-data-') }) {
  const song = demoSong({ length: 60, position: 25, status: 'Paused', more: player });
  const { app, demos } = await startFollowingApp({ desktop, players: [song], services, extra, dataHome });
  return { app, demo: demos[0], dataHome };
}

describe('the user’s own lyric files come first', () => {
  test('a sidecar file beside the track: shown at once, and no service is asked', async (t) => {
    const music = temporaryDirectory('mirl-own-music-');
    const track = silentTrack(join(music, 'River Song.ogg'));
    writeFileSync(join(music, 'River Song.lrc'), LRC);
    const from = services.requests.length;
    const { app, demo } = await openWith({ player: ['--url', pathToFileURL(track).href] });
    t.after(async () => {
      await app.stop();
      await stopProcess(demo);
    });
    await waitForText(app, '#sync-label', 'LOCAL FILE · LINE SYNC');
    await waitForText(app, '#lyric-stack .lyric.current', CURRENT);
    assert.equal(await text(app, '#status'), 'Found local lyrics: River Song.lrc.');
    assert.deepEqual(services.requests.slice(from).filter((line) => !line.startsWith('amll /metadata/')), []);
    await app.screenshot(join(screenshots, 'own-lyrics-sidecar.png'));
  });

  test('an LRC in a FLAC file’s LYRICS tag', async (t) => {
    const music = temporaryDirectory('mirl-own-music-');
    const track = silentTrack(join(music, 'Tagged.flac'), `LYRICS=${LRC.trimEnd()}`);
    const { app, demo } = await openWith({ player: ['--url', pathToFileURL(track).href] });
    t.after(async () => {
      await app.stop();
      await stopProcess(demo);
    });
    await waitForText(app, '#sync-label', 'FILE TAGS · LINE SYNC');
    await waitForText(app, '#lyric-stack .lyric.current', CURRENT);
    assert.equal(await text(app, '#status'), "Found lyrics in the track's tags.");
  });

  // A Lyricsfile also proves the YAML reader, which is not part of the page's entry script: the
  // page loads it from the app when a lookup starts, within its content policy.
  const LYRICSFILE = [
    'version: "1.0"',
    'lines:',
    '  - {text: Lights along the river, start_ms: 0}',
    `  - {text: ${CURRENT}, start_ms: 20000}`,
    '  - {text: And the one after, start_ms: 40000}',
    '',
  ].join('\n');
  for (const [file, content] of [
    ['Artist - Song.lrc', LRC],
    ['Artist - Song.yaml', LYRICSFILE],
  ]) {
    test(`the lyric folder serves a player that names no file: ${file}`, async (t) => {
      const home = temporaryDirectory('mirl-own-home-');
      mkdirSync(join(home, '.lyrics'));
      writeFileSync(join(home, '.lyrics', file), content);
      const { app, demo } = await openWith({ player: [], extra: { HOME: home } });
      t.after(async () => {
        await app.stop();
        await stopProcess(demo);
      });
      await waitForText(app, '#sync-label', 'LOCAL FILE · LINE SYNC');
      await waitForText(app, '#lyric-stack .lyric.current', CURRENT);
      assert.equal(await text(app, '#status'), `Found local lyrics: ${file}.`);
    });
  }

  test('with "Lyrics from local files" off, the same track goes to the services', async (t) => {
    const music = temporaryDirectory('mirl-own-music-');
    const track = silentTrack(join(music, 'River Song.ogg'));
    writeFileSync(join(music, 'River Song.lrc'), LRC);
    services.answers.lrclibExact = {
      id: 77, trackName: 'Song', artistName: 'Artist', albumName: 'Album', duration: 60, instrumental: false,
      plainLyrics: 'From the service', syncedLyrics: '[00:00.00]From the service\n',
    };
    t.after(() => {
      services.answers.lrclibExact = null;
    });
    const { app, demo } = await openWith({ player: ['--url', pathToFileURL(track).href] });
    t.after(async () => {
      await app.stop();
      await stopProcess(demo);
    });
    await waitForText(app, '#sync-label', 'LOCAL FILE · LINE SYNC');
    const from = services.requests.length;
    await click(app, '#nav-connections');
    await click(app, '#local-lyrics');
    await waitForText(app, '#sync-label', 'LRCLIB · LINE SYNC');
    assert.ok(services.requestsTo('lrclib', from).length > 0);
  });
});

// Word-timed lines with an English translation, as the public TTML files carry them.
const TRANSLATED_TTML =
  '<?xml version="1.0" encoding="UTF-8"?><tt xmlns="http://www.w3.org/ns/ttml" ' +
  'xmlns:ttm="http://www.w3.org/ns/ttml#metadata" xml:lang="es"><body dur="60s"><div>' +
  '<p begin="20s" end="30s"><span begin="20s" end="22s">La </span><span begin="22s" end="24s">noche </span>' +
  '<span begin="24s" end="28s">entera</span><span ttm:role="x-translation" xml:lang="en">The whole night</span></p>' +
  '<p begin="40s" end="50s"><span begin="40s" end="45s">Luz</span><span ttm:role="x-translation" xml:lang="en">Light</span></p>' +
  '</div></body></tt>';

// The band under the middle of the stage, where the sung entry's subtitle goes, in two pictures.
function differingPixels(first, second) {
  // compare writes its count to standard error and answers 1 when the pictures differ.
  const compared = run('compare', ['-metric', 'AE', '-crop', '560x110+420+360', first, second, 'null:']);
  return Number.parseFloat(compared.stderr);
}

describe('translations under the sung line', () => {
  test('show in the lyric view and on the stage, follow the setting at once, and keep it after a restart', async (t) => {
    services.answers.amllIndex = [{ metadata: [['musicName', ['Song']], ['artists', ['Artist']]], rawLyricFile: 'song.ttml' }];
    services.answers.amllFiles['song.ttml'] = TRANSLATED_TTML;
    t.after(() => {
      services.answers.amllIndex = [];
      services.answers.amllFiles = {};
    });
    const dataHome = temporaryDirectory('mirl-own-data-');
    let opened = await openWith({ player: [], dataHome });
    const stopOpened = async () => {
      await opened.app.stop();
      await stopProcess(opened.demo);
    };
    t.after(stopOpened);
    const { app } = opened;
    await waitForText(app, '#sync-label', 'AMLL TTML · WORD TIMINGS');
    await waitForText(app, '#lyric-stack .lyric.current .lyric-sub', 'The whole night');
    // Stillness, so two pictures differ only where the setting changed them.
    await click(app, '#nav-connections');
    await click(app, '#motion');
    await click(app, '#nav-stage');
    await waitFor(() => app.execute('return document.querySelector("#stage").classList.contains("gpu-lyrics")'), 'the stage drawing');
    const window = await app.windowId();
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const withSubtitle = captureWindow(desktop, window, join(screenshots, 'translation-stage.png'));
    await choose(app, '#translation-mode', 'off');
    await waitFor(async () => (await app.execute('return document.querySelectorAll("#lyric-stack .lyric-sub").length')) === 0, 'no subtitles');
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const without = captureWindow(desktop, window, join(screenshots, 'translation-stage-off.png'));
    assert.ok(differingPixels(withSubtitle, without) > 200, 'the subtitle band has ink only with the translation shown');

    await stopOpened();
    opened = await openWith({ player: [], dataHome });
    await waitForText(opened.app, '#sync-label', 'AMLL TTML · WORD TIMINGS');
    assert.equal(await opened.app.execute('return document.querySelector("#translation-mode").value'), 'off');
  });
});

// Paragraphs nested fifty deep around twenty thousand one-letter words: a file a lyric service
// could serve to freeze the page while it parses.
function nestedParagraphs(depth = 50, spans = 20_000) {
  const words = '<span begin="1s" end="2s">a</span>'.repeat(spans);
  return (
    '<?xml version="1.0" encoding="UTF-8"?><tt xmlns="http://www.w3.org/ns/ttml"><body><div>' +
    '<p begin="0s" end="100s">'.repeat(depth) + words + '</p>'.repeat(depth) + '</div></body></tt>'
  );
}

describe('a hostile lyric file', () => {
  test('from the AMLL database never freezes the page, and the lookup ends', async (t) => {
    services.answers.amllIndex = [{ metadata: [['musicName', ['Song']], ['artists', ['Artist']]], rawLyricFile: 'bomb.ttml' }];
    services.answers.amllFiles['bomb.ttml'] = nestedParagraphs();
    t.after(() => {
      services.answers.amllIndex = [];
      services.answers.amllFiles = {};
    });
    const { app, demo } = await openWith({ player: [] });
    t.after(async () => {
      await app.stop();
      await stopProcess(demo);
    });
    // The page answers a script while the file comes in and is read; the slowest answer is kept
    // for the report. A frozen page would hold the answer for as long as the parse takes.
    let slowest = 0;
    await waitFor(async () => {
      const asked = Date.now();
      const label = await text(app, '#sync-label');
      slowest = Math.max(slowest, Date.now() - asked);
      return label !== 'FINDING LYRICS' && label !== 'WAITING FOR MUSIC';
    }, 'the lookup to end');
    assert.ok(services.requestsTo('amll').some((line) => line.includes('bomb.ttml')), 'the file was fetched');
    assert.ok(slowest < 5000, `the page answered within ${slowest} ms`);
    t.diagnostic(`slowest script answer during the lookup: ${slowest} ms; label: ${await text(app, '#sync-label')}`);
  });
});
