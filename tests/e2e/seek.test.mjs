// Seeking by lyric and the per-track lyric offset end to end: the real window follows the demo
// player's "Song" by "Artist", a local LRCLIB fake answers with timed lyrics, and the player itself
// tells which call reached it and where it now stands.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  captureWindow,
  demoPlayerBinary,
  demoSong,
  onStop,
  run,
  startApp,
  startDesktop,
  startFollowingApp,
  stopAll,
  temporaryDirectory,
  text,
  waitFor,
  waitForText,
} from './harness.mjs';
import { startLyricServices } from '../fakes/lyric-services.mjs';
import { stamp } from '../../web/testing/lrc-stamp.mjs';

const screenshots = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'out', 'e2e');
const TRACK_ID = '/org/mirl/track/1';


// Three lines far apart, timed by line only.
const LINES = [
  [5, 'Near the start'],
  [60, 'In the middle'],
  [120, 'Toward the end'],
];
const lineLrc = LINES.map(([seconds, text]) => `[${stamp(seconds)}]${text}`).join('\n');

// A line every 4 s from 2 s on, four words of 0.9 s each.
const WORD_TEXTS = ['hold the night light', 'love is a star', 'rain falls on home', 'music fills the space'];
function wordLrc() {
  const rows = [];
  for (let k = 0; k < 40; k += 1) {
    const start = 2 + 4 * k;
    const words = (WORD_TEXTS[k % WORD_TEXTS.length] ?? '').split(' ');
    const body = words.map((word, i) => `<${stamp(start + 0.9 * i)}>${word} `).join('');
    rows.push(`[${stamp(start)}]${body}<${stamp(start + 0.9 * words.length)}>`);
  }
  return rows.join('\n');
}

const record = (syncedLyrics, plainLyrics) => ({
  id: 801,
  trackName: 'Song',
  artistName: 'Artist',
  albumName: 'Album',
  duration: 180,
  instrumental: false,
  plainLyrics,
  syncedLyrics,
});
const LINE_RECORD = record(lineLrc, LINES.map(([, text]) => text).join('\n'));
const WORD_RECORD = record(wordLrc(), WORD_TEXTS.join('\n'));

// One D-Bus method call to the demo player; answers gdbus's text of the reply.
function callPlayer(bus, path, method, ...args) {
  const answer = run('gdbus', [
    'call', '--address', bus.address, '--dest', 'org.mpris.MediaPlayer2.demo',
    '--object-path', path, '--method', method, ...args,
  ]);
  if (answer.status !== 0) throw new Error(`gdbus ${method}: ${answer.stderr}`);
  return answer.stdout.trim();
}

// The Player calls the demo player received, each with its arguments.
function callDetails(bus) {
  const reply = callPlayer(bus, '/com/mirl/DemoPlayer', 'com.mirl.DemoPlayer.Control.GetCallDetails');
  return [...reply.matchAll(/'([^']*)'/g)].map((match) => match[1]);
}

// Where the player stands, in microseconds.
function playerPosition(bus) {
  const reply = callPlayer(
    bus, '/org/mpris/MediaPlayer2', 'org.freedesktop.DBus.Properties.Get',
    'org.mpris.MediaPlayer2.Player', 'Position',
  );
  return Number(/(-?\d+)>/.exec(reply)?.[1]);
}

const currentLine = '#lyric-stack .lyric.current';

// The lyric view's line with this text, as a WebDriver element.
async function lineElement(app, lineText) {
  const found = await app.command('POST', '/element', {
    using: 'xpath',
    value: `//div[@id="lyric-stack"]/div[contains(@class, "lyric") and text()="${lineText}"]`,
  });
  return Object.values(found)[0];
}

// Waits until the lyric view's line with this text has stood still for half a second.
async function waitForStill(app, lineText) {
  const where = () =>
    app.execute(
      `const line = [...document.querySelectorAll('#lyric-stack .lyric')].find((each) => each.textContent === arguments[0]);
       const box = line?.getBoundingClientRect();
       return box ? [box.left, box.top, box.width, box.height].join(' ') : null;`,
      lineText,
    );
  let last = null;
  await waitFor(
    async () => {
      const now = await where();
      const still = now !== null && now === last;
      last = now;
      return still;
    },
    `the line "${lineText}" to stand still`,
    { pauseMs: 500 },
  );
}

// Keys pressed one after another through WebDriver's input actions, as the keyboard sends them.
function pressKeys(app, ...keys) {
  return app.command('POST', '/actions', {
    actions: [
      {
        type: 'key',
        id: 'keyboard',
        actions: keys.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]),
      },
    ],
  });
}

// A pointer click at a point of the page, as the mouse makes it.
function clickAt(app, x, y) {
  return app.command('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y) },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });
}

// The element a click at a point reaches, described by its id, or by its classes.
function describeElementAt(app, x, y) {
  return app.execute(`
    const found = document.elementFromPoint(arguments[0], arguments[1]);
    if (!found) return null;
    return found.id ? '#' + found.id : found.tagName.toLowerCase() + '.' + [...found.classList].join('.');`, x, y);
}

// The window as it is on screen, for people to look at. (WebDriver's own screenshot may still
// hold the last picture of a canvas whose GPU context is gone.)
async function photograph(app, name) {
  captureWindow(desktop, await app.windowId(), join(screenshots, name));
}

const gpuDrawing = (app) => app.execute('return document.getElementById("stage").classList.contains("gpu-lyrics")');

let desktop;
let services;

before(async () => {
  desktop = await startDesktop();
  mkdirSync(screenshots, { recursive: true });
  services = await startLyricServices();
  onStop(() => services.close());
});

after(stopAll);

// Starts a demo player paused at `position` and the app on its own bus, with LRCLIB answering
// `lyrics`; waits until the lyrics are shown.
async function follow({ lyrics, position, player = [], dataHome = temporaryDirectory('mirl-seek-e2e-') }) {
  services.answers.lrclibExact = lyrics;
  services.answers.lrclibSearch = [lyrics];
  const song = demoSong({ position, status: 'Paused', more: player });
  const { app, bus } = await startFollowingApp({ desktop, players: [song], services, dataHome });
  return { app, bus, dataHome };
}

describe('seeking by lyric', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  test('clicking the third line of the lyric view moves the player there and makes it current; Enter does too', async () => {
    const { app, bus } = await follow({ lyrics: LINE_RECORD, position: 10, player: ['--track-id', TRACK_ID] });
    await waitForText(app, '#sync-label', 'LRCLIB \u00b7 LINE SYNC');
    await waitForText(app, currentLine, 'Near the start');

    // While the GPU stage draws, it shows the lines and takes the clicks; the lyric view under it
    // serves when the stage has no GPU, as after the GPU resets. That is made to happen here.
    await waitFor(() => gpuDrawing(app), 'the GPU stage to draw');
    await app.execute(`
      const canvas = document.querySelector('#stage canvas.lyric-canvas');
      canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext();`);
    await waitFor(async () => !(await gpuDrawing(app)), 'the lyric view to serve');
    // Taking over, the view slides its lines into place; WebDriver aims at where the line is when
    // it looks, and a click that lands after the line moved on would miss it.
    await waitForStill(app, 'Toward the end');

    // WebDriver's click checks, as a user would find, that the line is shown and not covered.
    const third = await lineElement(app, 'Toward the end');
    await app.command('POST', `/element/${third}/click`, {});
    await waitForText(app, currentLine, 'Toward the end');
    assert.deepEqual(callDetails(bus), [`SetPosition ${TRACK_ID} 120000000`]);
    assert.equal(playerPosition(bus), 120_000_000);
    await waitForText(app, '#elapsed', '2:00');
    // The lines slide to their new places first; the picture shows where they come to rest.
    await waitForStill(app, 'Toward the end');
    await photograph(app, 'seek-lyric-view.png');

    // The same by keyboard: the line takes the focus and Enter chooses it.
    const middle = await lineElement(app, 'In the middle');
    await app.command('POST', `/element/${middle}/value`, { text: '\uE007' });
    await waitForText(app, currentLine, 'In the middle');
    assert.deepEqual(callDetails(bus), [`SetPosition ${TRACK_ID} 120000000`, `SetPosition ${TRACK_ID} 60000000`]);
    assert.equal(playerPosition(bus), 60_000_000);
    await app.stop();
  });

  test('clicking a word the GPU stage draws moves the player to that word and makes its line current', async () => {
    // Paused in "star" (8.7 to 9.6 s) of "love is a star"; the next word drawn is "rain" at 10 s.
    // The player has no track id, so it is moved by a relative Seek.
    const { app, bus } = await follow({ lyrics: WORD_RECORD, position: 9.1, player: ['--track-id', ''] });
    await waitForText(app, '#sync-label', 'LRCLIB \u00b7 WORD TIMINGS');
    await waitForText(app, currentLine, 'love is a star');
    // The plain style bends nothing, and reduced motion keeps every entry on the middle line: the
    // entry after the current one is drawn centred, 0.23 of the stage's height below it.
    await app.execute(`
      document.querySelector('.styles button[data-style="visual"]').click();
      const motion = document.querySelector('#motion');
      if (!motion.checked) motion.click();`);
    await waitFor(
      () => app.execute(`
        const stage = document.getElementById('stage');
        return stage.getAttribute('data-style') === 'visual' && stage.getAttribute('data-timing') === 'word' &&
          stage.classList.contains('gpu-lyrics') && document.body.classList.contains('reduce-motion');`),
      'the plain stage drawing words',
    );
    const box = await app.execute(`
      const box = document.querySelector('#stage canvas.lyric-canvas').getBoundingClientRect();
      return { x: box.x, y: box.y, width: box.width, height: box.height };`);
    const point = { x: box.x + box.width * 0.5, y: box.y + box.height * 0.75 };
    // The canvas lets the pointer through, and the hidden lyric view takes none: the stage gets it.
    assert.equal(await describeElementAt(app, point.x, point.y), '#stage');
    await photograph(app, 'seek-stage-before.png');

    await clickAt(app, point.x, point.y);
    await waitForText(app, currentLine, 'rain falls on home');
    assert.deepEqual(callDetails(bus), ['Seek 900000']);
    assert.equal(playerPosition(bus), 10_000_000);
    await photograph(app, 'seek-stage-after.png');
    await app.stop();
  });
});

describe('the per-track lyric offset', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  test('"]" three times shows +0.3 s and shifts the current line, the clock stays, and it is back after a restart', async () => {
    // Paused 0.2 s before "In the middle": 0.3 s later, the lyrics are past it.
    const { app, bus, dataHome } = await follow({ lyrics: LINE_RECORD, position: 59.8 });
    await waitForText(app, currentLine, 'Near the start');
    assert.equal(await app.execute('return document.getElementById("lyric-offset").hidden'), true);

    await pressKeys(app, ']', ']', ']');
    await waitForText(app, '#lyric-offset', '+0.3 s');
    assert.equal(await app.execute('return document.getElementById("lyric-offset").hidden'), false);
    await waitForText(app, currentLine, 'In the middle');
    // The clock and the player keep the player's own position.
    assert.equal(await text(app, '#elapsed'), '0:59');
    assert.deepEqual(callDetails(bus), []);
    assert.equal(
      await app.execute('return localStorage.getItem("mirl-lyric-offsets")'),
      JSON.stringify({ [JSON.stringify(['Song', 'Artist', 'Album'])]: 0.3 }),
    );
    await photograph(app, 'offset-shifted.png');
    await app.stop();

    const again = await startApp({ desktop, bus, dataHome, extra: services.environment() });
    await waitForText(again, '#lyric-offset', '+0.3 s');
    await waitForText(again, currentLine, 'In the middle');

    // "[" and the two buttons step by a tenth; "\" puts the lyrics back on the player's time.
    await pressKeys(again, '[');
    await waitForText(again, '#lyric-offset', '+0.2 s');
    await again.execute('document.getElementById("offset-earlier").click()');
    await waitForText(again, '#lyric-offset', '+0.1 s');
    await again.execute('document.getElementById("offset-later").click()');
    await waitForText(again, '#lyric-offset', '+0.2 s');
    await pressKeys(again, '\\');
    await waitForText(again, currentLine, 'Near the start');
    assert.equal(await again.execute('return document.getElementById("lyric-offset").hidden'), true);
    await again.stop();
  });
});
