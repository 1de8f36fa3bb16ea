// The GPU lyric stage in the real window: the demo player holds "Song" by "Artist" paused on a
// word, a local LRCLIB fake answers with word-timed lyrics, and the test looks at the window the
// way a user would. Screenshots of the four presets and of immersive mode go to out/stage/.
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
  startDesktop,
  startFollowingApp,
  stopAll,
  temporaryDirectory,
  waitFor,
} from './harness.mjs';
import { startLyricServices } from '../fakes/lyric-services.mjs';
import { stamp } from '../../web/testing/lrc-stamp.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const screenshots = join(here, '..', '..', 'out', 'stage');

// A line every 4 s from 2 s on, four words of 0.9 s each; the texts hold words with symbols.
const TEXTS = ['hold the night light', 'love is a star', 'rain falls on home', 'music fills the space'];
function enhancedLrc() {
  const rows = [];
  for (let k = 0; k < 40; k += 1) {
    const start = 2 + 4 * k;
    const words = (TEXTS[k % TEXTS.length] ?? '').split(' ');
    const body = words.map((word, i) => `<${stamp(start + 0.9 * i)}>${word} `).join('');
    rows.push(`[${stamp(start)}]${body}<${stamp(start + 0.9 * words.length)}>`);
  }
  return rows.join('\n');
}

const RECORD = {
  id: 701,
  trackName: 'Song',
  artistName: 'Artist',
  albumName: 'Album',
  duration: 180,
  instrumental: false,
  plainLyrics: TEXTS.join('\n'),
  syncedLyrics: enhancedLrc(),
};

// Paused on line 1 ("love is a star"), in its word "star" (8.7 … 9.6 s).
const POSITION = 9.1;

// How many pixels of a box of the window are near white, as the sounding word's gradient is.
function brightPixels(desktop, image, box) {
  const crop = `${Math.round(box.width)}x${Math.round(box.height)}+${Math.round(box.x)}+${Math.round(box.y)}`;
  const result = run('convert', [image, '-crop', crop, '+repage', '-threshold', '80%', '-format', '%[fx:mean*w*h]', 'info:'], desktop.env);
  if (result.status !== 0) throw new Error(`convert failed: ${result.stderr}`);
  return Number(result.stdout.trim());
}

// How many pixels of two pictures of the same size differ noticeably.
function differingPixels(desktop, a, b) {
  const result = run('compare', ['-metric', 'AE', '-fuzz', '10%', a, b, 'null:'], desktop.env);
  return Number.parseFloat(result.stderr);
}

// Photographs the window until the box holds enough (or, with `fewer`, little enough) bright
// pixels: the window shows a drawing a frame or two after the page made it.
function photographUntil(desktop, window, path, box, check, unlike) {
  return waitFor(() => {
    const count = brightPixels(desktop, captureWindow(desktop, window, path), box);
    if (unlike && differingPixels(desktop, unlike, path) < 500) return null;
    return check(count, path) ? { count } : null;
  }, `the picture in ${path}`, { attempts: 50, pauseMs: 100 });
}

describe('the GPU lyric stage end to end', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  let app;
  let desktop;
  let window;

  before(async () => {
    desktop = await startDesktop();
    mkdirSync(screenshots, { recursive: true });
    const services = await startLyricServices();
    onStop(() => services.close());
    services.answers.lrclibExact = RECORD;
    services.answers.lrclibSearch = [RECORD];
    const song = demoSong({ position: POSITION, status: 'Paused' });
    ({ app } = await startFollowingApp({ desktop, players: [song], services, dataHome: temporaryDirectory('mirl-stage-e2e-') }));
    window = await app.windowId();
  });

  after(stopAll);

  const stageState = () =>
    app.execute(`
      const stage = document.getElementById('stage');
      const canvas = stage.querySelector('canvas.lyric-canvas');
      const box = canvas?.getBoundingClientRect();
      return {
        gpu: stage.classList.contains('gpu-lyrics'),
        timing: stage.getAttribute('data-timing'),
        first: stage.firstElementChild === canvas,
        visibility: canvas ? getComputedStyle(canvas).visibility : null,
        box: box ? { x: box.x, y: box.y, width: box.width, height: box.height } : null,
      };`);

  test('word-timed lyrics put the stage in charge: gpu-lyrics, a visible canvas first in the stage', async () => {
    const state = await waitFor(async () => {
      const now = await stageState();
      return now.gpu && now.timing === 'word' ? now : null;
    }, 'the stage to draw word-timed lyrics');
    assert.equal(state.first, true);
    assert.equal(state.visibility, 'visible');
    assert.ok(state.box.width > 100 && state.box.height > 100, JSON.stringify(state.box));
  });

  test('the canvas shows ink where the current word is', async () => {
    const { box } = await stageState();
    // The sounding word sits at the middle of the picture, 0.52 of the height down.
    const middle = { x: box.x + box.width * 0.3, y: box.y + box.height * 0.42, width: box.width * 0.4, height: box.height * 0.2 };
    const shown = await photographUntil(desktop, window, join(screenshots, 'current-word.png'), middle, (n) => n > 200);
    await app.execute(`document.querySelector('#stage canvas.lyric-canvas').style.visibility = 'hidden';`);
    const hidden = await photographUntil(
      desktop, window, join(screenshots, 'canvas-hidden.png'), middle, (n) => n < shown.count / 10,
    );
    await app.execute(`document.querySelector('#stage canvas.lyric-canvas').style.visibility = 'visible';`);
    assert.ok(hidden.count < shown.count / 10);
  });

  test('the four presets and immersive mode each show ink on the stage', async () => {
    // Each preset's picture must differ from the one before, so none is a left-over of another.
    let previous = join(screenshots, 'current-word.png');
    for (const style of ['ship', 'lens', 'lens-visual', 'visual']) {
      await app.execute(`document.querySelector('.styles button[data-style="${style}"]').click();`);
      await waitFor(
        () => app.execute(`return document.getElementById('stage').getAttribute('data-style') === '${style}';`),
        `style ${style}`,
      );
      const { box } = await stageState();
      const path = join(screenshots, `preset-${style}.png`);
      await photographUntil(desktop, window, path, box, (n) => n > 200, previous);
      previous = path;
    }
    await app.execute(`document.getElementById('fullscreen').click();`);
    await waitFor(() => app.execute('return document.body.classList.contains("immersive");'), 'immersive mode');
    // The window manager resizes the window; the stage follows with a new ink height and redraws.
    const { box } = await waitFor(async () => {
      const state = await stageState();
      return state.box.width > 1200 ? state : null;
    }, 'the fullscreen stage');
    // The window shows the fullscreen layout only a moment after the page has it: until then the
    // photograph still holds the sidebar, whose brand is bright in the top left corner.
    const corner = { x: 0, y: 0, width: 200, height: 100 };
    await photographUntil(
      desktop, window, join(screenshots, 'immersive.png'), box,
      (n, image) => n > 2000 && brightPixels(desktop, image, corner) === 0,
    );
    assert.equal((await stageState()).gpu, true);
    await app.execute(`document.getElementById('fullscreen').click();`);
    await waitFor(() => app.execute('return !document.body.classList.contains("immersive");'), 'leaving immersive mode');
  });
});
