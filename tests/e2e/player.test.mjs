// The listening room end to end: the real window following a real player the way a user sees it.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  demoPlayerBinary,
  run,
  startDesktop,
  startFollowingApp,
  stopAll,
  text,
  waitFor,
  windowSize,
  windowStates,
} from './harness.mjs';

const screenshots = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'out', 'e2e');

// A real pointer click through WebDriver, as a user's click would arrive.
async function click(app, selector) {
  const element = await app.command('POST', '/element', { using: 'css selector', value: selector });
  const id = Object.values(element)[0];
  await app.command('POST', `/element/${id}/click`, {});
}

// A key press through WebDriver's input actions, which reach the web view like the keyboard's.
function pressEscape(app) {
  const escape = '\uE00C';
  return app.command('POST', '/actions', {
    actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: escape }, { type: 'keyUp', value: escape }] }],
  });
}

function receivedCalls(bus, name) {
  const answer = run('gdbus', [
    'call', '--address', bus.address, '--dest', `org.mpris.MediaPlayer2.${name}`,
    '--object-path', '/com/mirl/DemoPlayer', '--method', 'com.mirl.DemoPlayer.Control.GetCalls',
  ]);
  return [...answer.stdout.matchAll(/'([^']*)'/g)].map((match) => match[1]);
}

let desktop;

before(async () => {
  desktop = await startDesktop();
  mkdirSync(screenshots, { recursive: true });
});

after(stopAll);

test('with no player the window shows the idle screen', async () => {
  const { app } = await startFollowingApp({ desktop });
  await waitFor(async () => (await text(app, '#bridge-status'))?.includes('0 player(s) found'), 'the first poll');
  const idle = await app.execute(`return {
    title: document.querySelector('#track-title').textContent,
    artist: document.querySelector('#track-artist').textContent,
    pill: document.querySelector('#source-label').textContent,
    sync: document.querySelector('#sync-label').textContent,
    clocks: [document.querySelector('#elapsed').textContent, document.querySelector('#duration').textContent],
    disabled: ['#previous', '#toggle', '#next'].map((id) => document.querySelector(id).disabled),
    status: document.querySelector('#status').textContent,
    sidebar: document.querySelector('.sidebar-bottom').textContent,
    bridge: document.querySelector('#bridge-status').textContent,
  }`);
  assert.deepEqual(idle, {
    title: 'Play something you love',
    artist: 'Open Spotify or your music browser',
    pill: 'AUTO DETECT',
    sync: 'WAITING FOR MUSIC',
    clocks: ['0:00', '0:00'],
    disabled: [true, true, true],
    status: 'Start music in Spotify or a browser. Mirl follows Linux media playback automatically.',
    sidebar: 'Mirl for Linux',
    bridge: 'Linux media bridge connected \u00b7 0 player(s) found.',
  });
  await app.screenshot(join(screenshots, 'idle-1200x800.png'));
  await app.stop();
});

describe('with the demo player', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  test('a playing track is followed, and the toggle reaches the player and flips after the poll', async () => {
    const { app, bus } = await startFollowingApp({
      desktop,
      players: [['--title', 'Song', '--artist', 'Artist', '--length', '180', '--position', '10']],
    });
    await waitFor(async () => (await text(app, '#track-title')) === 'Song', 'the followed track');
    assert.equal(await text(app, '#track-artist'), 'Artist');
    assert.equal(await text(app, '#source-label'), 'DEMO PLAYER');
    assert.equal(await text(app, '#bridge-status'), 'Linux media bridge connected \u00b7 1 player(s) found.');
    assert.equal(await text(app, '#toggle'), '\u2161');
    await waitFor(async () => (await text(app, '#duration')) === '3:00', 'the track length');
    const first = await text(app, '#elapsed');
    await waitFor(async () => (await text(app, '#elapsed')) !== first, 'the clock to run');
    const window = await app.windowId();
    assert.deepEqual(windowSize(desktop, window), { width: 1200, height: 800 });
    await app.screenshot(join(screenshots, 'playing-1200x800.png'));

    await click(app, '#toggle');
    await waitFor(async () => (await text(app, '#toggle')) === '\u25b6', 'the play glyph after the poll');
    assert.deepEqual(receivedCalls(bus, 'demo'), ['PlayPause']);
    assert.equal(await app.execute("return document.querySelector('#stage').dataset.playing"), 'false');
    await app.stop();
  });

  test('the settings page opens and closes; fullscreen and always on top change the real window', async () => {
    const { app } = await startFollowingApp({
      desktop,
      players: [['--title', 'Song', '--artist', 'Artist', '--length', '180']],
    });
    const window = await app.windowId();
    await waitFor(async () => (await text(app, '#track-title')) === 'Song', 'the followed track');

    await click(app, '#nav-connections');
    assert.equal(await text(app, '#page-title'), 'Settings');
    assert.equal(await app.execute("return document.querySelector('#room').hidden"), true);
    await app.screenshot(join(screenshots, 'settings-1200x800.png'));
    await click(app, '#pin');
    await waitFor(() => windowStates(desktop, window).includes('_NET_WM_STATE_ABOVE'), 'the window above others');
    await click(app, '#pin');
    await waitFor(() => !windowStates(desktop, window).includes('_NET_WM_STATE_ABOVE'), 'the window no longer above');
    await click(app, '#nav-stage');
    assert.equal(await text(app, '#page-title'), 'Listening room');

    await click(app, '#fullscreen');
    await waitFor(() => windowStates(desktop, window).includes('_NET_WM_STATE_FULLSCREEN'), 'a fullscreen window');
    await waitFor(() => app.execute("return document.body.classList.contains('immersive')"), 'immersive mode');
    await waitFor(() => app.execute('return window.innerWidth === screen.width'), 'the page to fill the screen');
    // The new size is laid out before it is painted: two frames later the picture shows it.
    await app.executeAsync('requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');
    await app.screenshot(join(screenshots, 'immersive.png'));
    await pressEscape(app);
    await waitFor(() => !windowStates(desktop, window).includes('_NET_WM_STATE_FULLSCREEN'), 'the window back');
    await waitFor(() => app.execute("return !document.body.classList.contains('immersive')"), 'immersive mode left');
    await app.stop();
  });
});

test('always on top lifts the window of the app it was set in, not another one open beside it', async () => {
  const { app: first } = await startFollowingApp({ desktop });
  const { app: second } = await startFollowingApp({ desktop });
  const [firstWindow, secondWindow] = [await first.windowId(), await second.windowId()];
  assert.notEqual(secondWindow, firstWindow);
  await click(second, '#nav-connections');
  await click(second, '#pin');
  await waitFor(() => windowStates(desktop, secondWindow).includes('_NET_WM_STATE_ABOVE'), 'the window above others');
  assert.ok(!windowStates(desktop, firstWindow).includes('_NET_WM_STATE_ABOVE'), 'the other window stays where it was');
  await second.stop();
  await first.stop();
});
