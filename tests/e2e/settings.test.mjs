// Settings, artwork and album ambience in the real app: the demo player's cover reaches the
// player bar and colours the stage, and settings changed in the window survive a restart.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import {
  colours,
  demoPlayerBinary,
  run,
  startApp,
  startDemoPlayer,
  startDesktop,
  startFollowingApp,
  startSessionBus,
  stopAll,
  temporaryDirectory,
  text,
  waitFor,
} from './harness.mjs';

const outDirectory = new URL('../../out/', import.meta.url).pathname;
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

let desktop;

before(async () => {
  desktop = await startDesktop();
  mkdirSync(outDirectory, { recursive: true });
});

after(stopAll);

// A real JPEG: red over the top 40 of its 64 rows, blue below.
function coverFile(path) {
  const made = run(
    'convert',
    ['-size', '64x64', 'xc:#e01e1e', '-fill', '#1e28dc', '-draw', 'rectangle 0,40 63,63', `jpg:${path}`],
    desktop.env,
  );
  if (made.status !== 0) throw new Error(`convert failed: ${made.stderr}`);
  const bytes = readFileSync(path);
  assert.ok(bytes[0] === 0xff && bytes[1] === 0xd8, 'a JPEG file');
  return path;
}

// Clicks an element the way a user does, through WebDriver's own pointer.
async function click(app, selector) {
  const found = await app.command('POST', '/element', { using: 'css selector', value: selector });
  await app.command('POST', `/element/${found[ELEMENT]}/click`, {});
}

function channels(text) {
  return text.trim().split(',').map((part) => Number(part.trim()));
}

// The colour that covers most of a part of a screenshot, as [red, green, blue].
function dominantColour(shot, rect) {
  const part = join(outDirectory, 'settings-cover-part.png');
  const cropped = run(
    'convert',
    [shot, '-crop', `${rect.width}x${rect.height}+${rect.x}+${rect.y}`, '+repage', part],
    desktop.env,
  );
  if (cropped.status !== 0) throw new Error(`convert failed: ${cropped.stderr}`);
  const [top] = colours(desktop, part);
  return [1, 3, 5].map((at) => parseInt(top.hex.slice(at, at + 2), 16));
}

describe('with the demo player', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  test("the player's cover shows in the player bar, and with album ambience ticked the stage takes its colours", async () => {
    const dataHome = temporaryDirectory('mirl-e2e-');
    const cover = coverFile(join(dataHome, 'cover.jpg'));
    const { app } = await startFollowingApp({
      desktop,
      players: [
        [
          '--title', 'Painted Sky', '--artist', 'Painter', '--album', 'Gallery',
          '--length', '240', '--status', 'Playing',
          '--art-url', pathToFileURL(cover).href,
        ],
      ],
      dataHome,
    });

    await waitFor(
      () => app.execute(`
        const cover = document.querySelector('#album-cover');
        const image = cover.querySelector('img');
        return cover.classList.contains('has-art') && !image.hidden && image.src.startsWith('data:image/jpeg;base64,');`),
      'the cover in the player bar',
    );
    // The stage stays dark while the ambience is off, as it is on a fresh profile.
    assert.equal(await app.execute('return document.querySelector("#album-ambience").checked'), false);
    assert.equal(await app.execute('return document.querySelector("#stage").style.getPropertyValue("--album-primary")'), '');

    const rect = await app.execute(`
      const box = document.querySelector('#album-cover').getBoundingClientRect();
      const scale = window.devicePixelRatio;
      // The middle of the cover's red part, clear of its rounded corners.
      return { x: Math.round((box.left + box.width * 0.3) * scale), y: Math.round((box.top + box.height * 0.2) * scale),
               width: Math.round(box.width * 0.4 * scale), height: Math.round(box.height * 0.3 * scale) };`);
    const coverShot = await app.screenshot(join(outDirectory, 'settings-cover.png'));
    const [red, green, blue] = dominantColour(coverShot, rect);
    assert.ok(red > 180 && green < 80 && blue < 80, `the cover shows red, not ${[red, green, blue]}`);

    await click(app, '#nav-connections');
    await click(app, '#album-ambience');
    const ambience = await waitFor(
      () => app.execute(`
        const stage = document.querySelector('#stage');
        const primary = stage.style.getPropertyValue('--album-primary');
        const shown = [...stage.querySelectorAll('.album-ambient')].find((layer) => getComputedStyle(layer).opacity === '1');
        return primary && shown ? { primary, background: getComputedStyle(shown).backgroundImage } : null;`),
      'the album ambience',
    );
    const [r, g, b] = channels(ambience.primary);
    assert.ok(r > 180 && g < 80 && b < 80, `the red part leads: ${ambience.primary}`);
    assert.ok(ambience.background.includes(`rgba(${ambience.primary}, 0.35)`), ambience.background);
    assert.match(ambience.background, /rgba\(\d+, \d+, 2\d\d, 0\.29/, 'the blue part follows');
    assert.equal(await app.execute('return localStorage.getItem("mirl-album-ambience")'), 'true');
    await click(app, '#nav-stage');
    // For the eye only: let the page settle after the switch and the glow finish its fade.
    await sleep(2000);
    await app.screenshot(join(outDirectory, 'settings-ambience.png'));
  });

  test('settings changed in the window are back after the app is closed and started again', async () => {
    const dataHome = temporaryDirectory('mirl-e2e-');
    const bus = await startSessionBus();
    await startDemoPlayer(bus, ['--title', 'Kept', '--status', 'Playing']);
    const first = await startApp({ desktop, bus, dataHome });
    // A fresh profile starts with the defaults.
    assert.deepEqual(await readSettings(first), {
      accent: '#a5cee8',
      accentProperty: '#a5cee8',
      pillDot: 'rgb(165, 206, 232)',
      style: 'lens-visual',
      selected: ['lens-visual'],
      motionMode: 'adaptive',
      reduceMotion: false,
      reduceMotionClass: false,
      expandedProvider: true,
      additionalCatalogs: true,
      player: 'auto',
      ambience: false,
      strength: '35',
      strengthDisabled: true,
      readOut: '35%',
    });

    await click(first, '.styles button[data-style="ship"]');
    await click(first, '#motion-mode option[value="calm"]');
    await click(first, '#nav-connections');
    await waitFor(() => first.execute('return !!document.querySelector(\'#sources option[value="demo"]\')'), 'the player option');
    await click(first, '#sources option[value="demo"]');
    await click(first, '#motion');
    await click(first, '#expanded-provider');
    await click(first, '#additional-catalogs');
    await click(first, '#album-ambience');
    // A colour picker and a slider drag cannot be driven by WebDriver; their events are sent as they would fire.
    await first.execute(`
      const accent = document.querySelector('#accent');
      for (const colour of ['#c04080', '#d05a2b']) {
        accent.value = colour;
        accent.dispatchEvent(new Event('input', { bubbles: true }));
      }
      const strength = document.querySelector('#ambience-strength');
      strength.value = '52';
      strength.dispatchEvent(new Event('input', { bubbles: true }));
      strength.dispatchEvent(new Event('change', { bubbles: true }));`);
    const changed = {
      accent: '#d05a2b',
      accentProperty: '#d05a2b',
      pillDot: 'rgb(208, 90, 43)',
      style: 'ship',
      selected: ['ship'],
      motionMode: 'calm',
      reduceMotion: true,
      reduceMotionClass: true,
      expandedProvider: false,
      additionalCatalogs: false,
      player: 'demo',
      ambience: true,
      strength: '52',
      strengthDisabled: false,
      readOut: '52%',
    };
    assert.deepEqual(await readSettings(first), changed);
    await first.stop();

    const second = await startApp({ desktop, bus, dataHome });
    await waitFor(() => second.execute('return document.querySelector("#sources").value === "demo"'), 'the chosen player');
    assert.deepEqual(await readSettings(second), changed);
    await second.screenshot(join(outDirectory, 'settings-restarted.png'));
    await second.stop();
  });
});

function readSettings(app) {
  return app.execute(`
    const $ = (selector) => document.querySelector(selector);
    return {
      accent: $('#accent').value,
      accentProperty: getComputedStyle(document.documentElement).getPropertyValue('--accent').trim(),
      pillDot: getComputedStyle($('.online-dot')).backgroundColor,
      style: $('#stage').dataset.style,
      selected: [...document.querySelectorAll('.styles button.selected')].map((button) => button.dataset.style),
      motionMode: $('#motion-mode').value,
      reduceMotion: $('#motion').checked,
      reduceMotionClass: document.body.classList.contains('reduce-motion'),
      expandedProvider: $('#expanded-provider').checked,
      additionalCatalogs: $('#additional-catalogs').checked,
      player: $('#sources').value,
      ambience: $('#album-ambience').checked,
      strength: $('#ambience-strength').value,
      strengthDisabled: $('#ambience-strength').disabled,
      readOut: $('#ambience-value').textContent,
    };`);
}
