// The lyric strip end to end: the one window turned into a slim strip over the desktop, moved by
// the pointer, given back as it was, and opened at its last place after a restart.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  frameExtents,
  onStop,
  run,
  startApp,
  startDemoPlayer,
  startDesktop,
  startSessionBus,
  stopAll,
  stopProcess,
  temporaryDirectory,
  text,
  waitFor,
  windowSize,
  windowStates,
} from './harness.mjs';

const screenshots = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'out', 'e2e');

const LYRICS = `[00:00.00]Lights along the river
[00:20.00]The strip shows this line
[00:40.00]And this one after
`;

function pressKey(app, key) {
  return app.command('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }],
  });
}

function place(desktop, window) {
  const out = run('xdotool', ['getwindowgeometry', '--shell', window], desktop.env).stdout;
  const value = (name) => Number(new RegExp(`${name}=(-?\\d+)`).exec(out)[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

// A press, a slow pull and a release, as a hand on a mouse does it.
async function drag(desktop, from, by) {
  const xdotool = (...args) => run('xdotool', args, desktop.env);
  xdotool('mousemove', String(from.x), String(from.y));
  xdotool('mousedown', '1');
  for (let step = 1; step <= 10; step += 1) {
    xdotool('mousemove', String(from.x + Math.round((by.x * step) / 10)), String(from.y + Math.round((by.y * step) / 10)));
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  xdotool('mouseup', '1');
}

// Something to stand behind the strip, so its pictures show what it covers.
function startBackdrop(desktop) {
  const backdrop = spawn('xlogo', ['-geometry', '1600x1000+0+0', '-bg', '#d0e0f0', '-fg', '#203040'], {
    env: desktop.env,
    stdio: 'ignore',
  });
  onStop(() => stopProcess(backdrop));
  return backdrop;
}

function photographScreen(desktop, area, path) {
  const result = run('import', ['-window', 'root', '-crop', `${area.width}x${area.height}+${area.x}+${area.y}`, path], desktop.env);
  assert.equal(result.status, 0, result.stderr);
}

let desktop;
let bus;
let dataHome;

before(async () => {
  desktop = await startDesktop();
  bus = await startSessionBus();
  mkdirSync(screenshots, { recursive: true });
  const music = temporaryDirectory('mirl-strip-music-');
  writeFileSync(join(music, 'river.ogg'), '');
  writeFileSync(join(music, 'river.lrc'), LYRICS);
  dataHome = temporaryDirectory('mirl-strip-data-');
  await startDemoPlayer(bus, [
    '--title', 'River', '--artist', 'The Demo Band', '--length', '60', '--position', '25',
    '--status', 'Paused', '--url', pathToFileURL(join(music, 'river.ogg')).href,
  ]);
  startBackdrop(desktop);
});

after(stopAll);

async function openApp() {
  const app = await startApp({ desktop, bus, dataHome });
  await waitFor(async () => (await text(app, '#sync-label')) === 'LOCAL FILE · LINE SYNC', 'the local lyrics');
  return app;
}

async function enterStrip(app) {
  await pressKey(app, 'l');
  const window = await app.windowId();
  await waitFor(() => {
    const size = windowSize(desktop, window);
    return size.width === 960 && size.height === 120;
  }, 'a 960 × 120 strip');
  return window;
}

describe('the lyric strip', () => {
  let moved;

  test('the key L gives an undecorated strip above the others, out of the taskbar, showing the sung line', async (t) => {
    const app = await openApp();
    // One instance per session: a case's app must be gone before the next case starts its own.
    t.after(() => app.stop());
    const window = await app.windowId();
    const before = place(desktop, window);
    const strip = await enterStrip(app);
    await waitFor(() => windowStates(desktop, strip).includes('_NET_WM_STATE_ABOVE'), 'above');
    assert.ok(windowStates(desktop, strip).includes('_NET_WM_STATE_SKIP_TASKBAR'));
    await waitFor(() => frameExtents(desktop, strip).top === 0, 'no frame');
    await waitFor(async () => (await text(app, '.strip-main')) === 'The strip shows this line', 'the sung line on the strip');
    assert.equal(await text(app, '.strip-next'), 'And this one after');
    // At the bottom centre of the 1600 × 1000 screen, 48 px above its bottom.
    assert.deepEqual(place(desktop, strip), { x: 320, y: 832, width: 960, height: 120 });
    photographScreen(desktop, { x: 220, y: 780, width: 1160, height: 220 }, join(screenshots, 'strip-without-compositor.png'));

    await drag(desktop, { x: 700, y: 880 }, { x: -200, y: -300 });
    await waitFor(() => place(desktop, strip).y < 832 - 250, 'the strip to follow the pointer');
    moved = place(desktop, strip);
    // The window manager takes the strip over from the first step of the pull on.
    const pulled = { x: moved.x - 320, y: moved.y - 832 };
    assert.ok(pulled.x <= -170 && pulled.x >= -204 && pulled.y <= -260 && pulled.y >= -304, JSON.stringify(moved));

    await pressKey(app, '\uE00C');
    await waitFor(() => {
      const size = windowSize(desktop, strip);
      return size.width === before.width && size.height === before.height;
    }, 'the window size back');
    await waitFor(() => frameExtents(desktop, strip).top > 0, 'the frame back');
    assert.ok(!windowStates(desktop, strip).includes('_NET_WM_STATE_ABOVE'));
    assert.ok(!windowStates(desktop, strip).includes('_NET_WM_STATE_SKIP_TASKBAR'));
  });

  test('opens at its last place after a restart, see-through where the screen composites', async (t) => {
    assert.ok(moved, 'the first case moved the strip');
    const compositor = spawn('xcompmgr', [], { env: desktop.env, stdio: 'ignore' });
    onStop(() => stopProcess(compositor));
    // A compositor announces itself by a selection, which no command of the desktop's reads; the
    // window picks its visual when it is made, so give the compositor a moment to take over.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const app = await openApp();
    t.after(() => app.stop());
    const strip = await enterStrip(app);
    await waitFor(() => {
      const now = place(desktop, strip);
      return now.x === moved.x && now.y === moved.y;
    }, 'the stored place');
    assert.equal(await app.execute('return document.body.hasAttribute("data-transparent")'), true);
    photographScreen(desktop, { x: moved.x - 100, y: moved.y - 50, width: 1160, height: 220 }, join(screenshots, 'strip-with-compositor.png'));
  });
});
