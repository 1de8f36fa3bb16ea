// The look of the real window: WebKit, not Chromium, must find the bundled faces and fill the
// screen in immersive mode the way the style sheet says.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { run, startApp, startDesktop, startSessionBus, stopAll, temporaryDirectory, waitFor } from './harness.mjs';

const screenshots = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'out', 'e2e');

let desktop;
let app;

before(async () => {
  desktop = await startDesktop();
  mkdirSync(screenshots, { recursive: true });
  const bus = await startSessionBus();
  app = await startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-') });
  await waitFor(
    () => app.execute("return document.querySelector('#bridge-status')?.textContent.includes('player(s) found')"),
    'the first poll',
  );
});

after(stopAll);

test('the bundled faces load from the app in WebKit, italic included', async () => {
  const faces = await app.executeAsync(`
    const load = (font, text) => document.fonts.load(font, text).then((found) => found.map((face) => face.status));
    Promise.all([
      load('600 40px "Inter Variable"', 'awake'),
      load('italic 750 40px "Inter Variable"', 'awake'),
      load('16px "Mirl Symbols"', '\\u23ee\\u2161'),
    ]).then(([upright, italic, symbols]) => done({ upright, italic, symbols }), (error) => done(String(error)));
  `);
  assert.deepEqual(faces, { upright: ['loaded'], italic: ['loaded'], symbols: ['loaded', 'loaded'] });
  const drawnIn = await app.execute(`
    const canvas = document.createElement('canvas').getContext('2d');
    const width = (family) => { canvas.font = 'italic 750 40px ' + family; return canvas.measureText('awake quietly').width; };
    return { bundled: width('"Inter Variable"'), fallback: width('monospace') };
  `);
  assert.notEqual(drawnIn.bundled, drawnIn.fallback, 'the canvas draws in the bundled face, not a fallback');
});

test("the page's fonts name only the Segoe faces this machine has", async () => {
  // fontconfig's own list says which faces exist; the page has to find the same by measuring.
  const families = new Set(
    run('fc-list', [':', 'family'], desktop.env)
      .stdout.split('\n')
      .flatMap((line) => line.split(',')),
  );
  const present = (names) => names.filter((name) => families.has(name)).map((name) => `"${name}"`);
  const expected = [
    ...present(['Segoe UI Variable Text', 'Segoe UI']),
    '"Inter Variable"',
    '"Mirl Symbols"',
    'Arial',
    'sans-serif',
  ];
  const body = await app.execute('return getComputedStyle(document.body).fontFamily');
  assert.deepEqual(body.split(',').map((family) => family.trim()), expected);
});

test("the selects are drawn by the page, not the desktop theme", async () => {
  const select = await app.execute(`
    const style = getComputedStyle(document.querySelector('#motion-mode'));
    return { appearance: style.appearance || style.webkitAppearance, background: style.backgroundColor };
  `);
  assert.deepEqual(select, { appearance: 'none', background: 'rgb(10, 22, 35)' });
});

// The side lights as running animations of their transforms, the way they moved before they
// stepped: the same curves, durations and delays, continuous.
const CONTINUOUS_LIGHTS = `
  @keyframes continuous-sway {
    from { opacity: 0.4; transform: translateY(-4%) rotate(-9deg) scaleX(0.88); }
    to { opacity: 0.85; transform: translateY(5%) rotate(9deg) scaleX(1.08); }
  }
  @keyframes continuous-drift {
    from { opacity: 0.2; transform: translate(-10px, -110px); }
    to { opacity: 0.8; transform: translate(10px, 120px); }
  }
  .side-lights .light-ellipse { animation-name: continuous-sway !important; animation-timing-function: ease-in-out !important; }
  .side-lights .light-spark { animation-name: continuous-drift !important; animation-timing-function: ease-in-out !important; }
`;

// The lights as their elements were painted before canvases painted them.
const PAINTED_BY_THE_STYLE_SHEET = readFileSync(
  join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'testing', 'painted-side-lights.css'),
  'utf8',
);

async function addStyle(id, css) {
  await app.execute(`
    const style = document.createElement('style');
    style.id = ${JSON.stringify(id)};
    style.textContent = ${JSON.stringify(css)};
    document.head.append(style);
  `);
}

const removeStyle = (id) => app.execute(`document.getElementById(${JSON.stringify(id)}).remove()`);

/** Holds every side-light animation at `seconds` into its timeline and photographs the lights. */
async function lightsAt(seconds, path) {
  await app.executeAsync(`
    for (const animation of document.getAnimations()) {
      if (!/^(side-light|continuous)-/.test(animation.animationName ?? '')) continue;
      animation.pause();
      animation.currentTime = ${seconds * 1000};
    }
    // Nothing plays here, so the canvases are told to look at the lights again.
    document.dispatchEvent(new Event('visibilitychange'));
    requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
  `);
  await app.screenshot(path);
  const [x, y, width, height] = await app.execute(`
    const box = document.querySelector('.side-lights').getBoundingClientRect();
    return [box.x, box.y, box.width, box.height].map(Math.round);
  `);
  run('convert', [path, '-crop', `${width}x${height}+${x}+${y}`, '+repage', path], desktop.env);
  return { path, pixels: width * height };
}

/**
 * How many pixels of two photographs differ by more than a trace; `soften`, in pixels, blurs
 * both first, so that an edge drawn half a pixel aside counts as in place.
 */
function differing(first, second, soften = 0) {
  const soft = (path) => {
    if (soften === 0) return path;
    const made = path.replace(/\.png$/, '-soft.png');
    run('convert', [path, '-blur', `0x${soften}`, made], desktop.env);
    return made;
  };
  const result = run('compare', ['-metric', 'AE', '-fuzz', '2%', soft(first), soft(second), 'null:'], desktop.env);
  return Number.parseFloat(result.stderr);
}

test('the side lights sway in steps, painted as the style sheet painted them', async () => {
  const at = (name) => join(screenshots, `lights-${name}.png`);
  const before = await lightsAt(4, at('4s'));
  const nextStep = await lightsAt(4.25, at('4.25s'));
  const later = await lightsAt(7, at('7s'));
  await addStyle('painted-lights', PAINTED_BY_THE_STYLE_SHEET);
  const painted = await lightsAt(4, at('4s-style-sheet'));
  const paintedNextStep = await lightsAt(4.25, at('4.25s-style-sheet'));
  await addStyle('continuous-lights', CONTINUOUS_LIGHTS);
  const continuous = await lightsAt(4, at('4s-continuous'));
  await removeStyle('continuous-lights');
  await removeStyle('painted-lights');
  const moved = differing(before.path, later.path);
  const step = differing(before.path, nextStep.path);
  const unlike = differing(before.path, continuous.path);
  const softStep = differing(painted.path, paintedNextStep.path, 1.5);
  const unpainted = differing(before.path, painted.path, 1.5);
  console.log(
    `differing pixels of ${before.pixels}: one step ${step}, 3 s ${moved}, against the continuous lights ${unlike}; ` +
      `softened, against the style sheet's painting ${unpainted}, its own step ${softStep}`,
  );
  assert.ok(moved > before.pixels / 100, `the lights moved in 3 s: ${moved} of ${before.pixels} pixels changed`);
  // Stepped, the lights are never further from where they were than one step's motion.
  assert.ok(unlike <= step, `at the same time the shapes match: ${unlike} pixels differ, one step ${step}`);
  // The canvases paint what the elements' backgrounds and shadows painted, nearer than a step moves it.
  assert.ok(softStep > before.pixels / 2000, `one step moves the painted lights: ${softStep} pixels`);
  assert.ok(unpainted < softStep / 2, `the canvases paint as the style sheet: ${unpainted} pixels differ, one step ${softStep}`);
});

test('immersive mode leaves the stage alone on the whole screen', async () => {
  await app.execute("document.querySelector('#fullscreen').click()");
  await waitFor(() => app.execute("return document.body.classList.contains('immersive')"), 'immersive mode');
  await waitFor(() => app.execute('return window.innerWidth === screen.width'), 'the page to fill the screen');
  const look = await app.execute(`
    const box = document.querySelector('#stage').getBoundingClientRect();
    const hidden = ['aside', '#app > main > header', '.player', '.display-controls', '#status', '.stage-top']
      .filter((selector) => getComputedStyle(document.querySelector(selector)).display !== 'none');
    return {
      stage: [box.x, box.y, box.width, box.height],
      window: [0, 0, window.innerWidth, window.innerHeight],
      stillShown: hidden,
    };
  `);
  assert.deepEqual(look.stage, look.window);
  assert.deepEqual(look.stillShown, []);
  await app.screenshot(join(screenshots, 'look-immersive.png'));
});
