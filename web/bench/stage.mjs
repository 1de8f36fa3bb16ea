// The GPU lyric stage's costs, side by side in one run:
// - the ink's upload on three.js's default path against the two paths that skip the browser's
//   CPU work, in headless Chromium (SwiftShader) and in the real app's WebKitGTK window (Mesa on
//   Xvfb): the main thread's time in the calls, and the time until the GPU has drawn;
// - drawing the ink on the CPU canvas the stage uses against an accelerated one;
// - the page's script time per animation frame while words play and while paused, in the real
//   app, and the stage's own render time per frame in Chromium;
// - where a drawing's CPU goes: each part of it (ink, upload, quad) alone on every frame, as CPU
//   of the whole process tree (every thread: raster, GL, compositor) per frame over the idle loop.
// Run from web/ with tsx (it bundles TypeScript for the pages); needs the built app in ../build.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';
import { bundleForPage } from '../testing/bundle.ts';
import { launchChromium } from '../testing/chromium.ts';
import { stamp } from '../testing/lrc-stamp.mjs';
import { cpuSeconds, processTree } from '../../bench/lib/processes.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
process.env.MIRL_BINARY ??= `${root}build/host/mirl`;
process.env.MIRL_DEMO_PLAYER ??= `${root}build/host/media/mpris/mirl-demo-player`;
const harness = await import('../../tests/e2e/harness.mjs');
const { startLyricServices } = await import('../../tests/fakes/lyric-services.mjs');

const ROUNDS = Number(process.env.ROUNDS ?? 15);
const FRAMES = 180;
// The stage element of the 1200 × 800 window, and its canvas at 84 % × 76 % of it.
const STAGE = { width: 930, height: 440 };
const STAGE_CSS = `
  body { margin: 0; background: #020910; }
  #stage { position: relative; width: ${STAGE.width}px; height: ${STAGE.height}px; }
  .lyric-canvas { position: absolute; inset: 12% 8%; width: 84%; height: 76%; pointer-events: none; }
`;

const fixture = await bundleForPage(fileURLToPath(new URL('./stage-page.ts', import.meta.url)), 'mirlStage');

async function inChromium() {
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1000, height: 600 }, deviceScaleFactor: 1 });
    await page.setContent(`<!doctype html><style>${STAGE_CSS}</style><div id="stage"></div>`);
    await page.addScriptTag({ content: fixture });
    const box = await page.evaluate(() => {
      const stage = document.getElementById('stage');
      return { width: Math.round(stage.clientWidth * 0.84), height: Math.round(stage.clientHeight * 0.76) };
    });
    const upload = await page.evaluate(
      ({ box, rounds }) => globalThis.mirlStage.uploadBench(box.width, box.height, rounds),
      { box, rounds: ROUNDS },
    );
    const loops = [];
    for (const copies of [1, 2, 1, 2]) {
      loops.push(await page.evaluate(({ frames, copies, box }) => globalThis.mirlStage.redrawLoopBench(frames, copies, box.width, box.height), { frames: 60, copies, box }));
    }
    const playing = await page.evaluate((frames) => globalThis.mirlStage.stageFrameBench(frames, true), FRAMES);
    const paused = await page.evaluate((frames) => globalThis.mirlStage.stageFrameBench(frames, false), FRAMES);
    // The browser's processes are this script's children.
    const parts = await partCosts(process.pid, (part) =>
      page.evaluate(({ part, frames, box }) => globalThis.mirlStage.drawingPartLoop(part, frames, box.width, box.height), { part, frames: PART_FRAMES, box }),
    );
    return { upload, playing, paused, loops, parts };
  } finally {
    await browser.close();
  }
}

const PART_FRAMES = 240;

/** CPU ms of the process tree per frame for each part of a drawing, run twice in turn; `run` runs one loop. */
async function partCosts(rootPid, run) {
  const parts = ['idle', 'ink', 'present', 'present-hidden', 'present-alone', 'upload', 'whole'];
  const seen = Object.fromEntries(parts.map((part) => [part, []]));
  for (let pass = 0; pass < 2; pass += 1) {
    for (const part of parts) {
      const before = cpuSeconds(processTree(rootPid));
      const loop = await run(part);
      seen[part].push((1000 * (cpuSeconds(processTree(rootPid)) - before)) / loop.frames);
    }
  }
  return Object.fromEntries(parts.map((part) => [part, Math.min(...seen[part])]));
}

function benchLrc() {
  const texts = ['hold the night light', 'love is a star', 'rain falls on home', 'music fills the space'];
  const rows = [];
  for (let k = 0; k < 40; k += 1) {
    const start = 2 + 4 * k;
    const words = texts[k % texts.length].split(' ');
    rows.push(`[${stamp(start)}]${words.map((w, i) => `<${stamp(start + 0.9 * i)}>${w} `).join('')}<${stamp(start + 3.6)}>`);
  }
  return rows.join('\n');
}

// Wraps the page's animation frames to time each callback (the shell's whole frame) and counts
// the stage's draw calls, then reports over `seconds`.
async function pageFrames(app, seconds) {
  await app.execute(`
    const w = window;
    if (!w.__frameBench) {
      const bench = (w.__frameBench = { times: [], draws: 0 });
      const request = w.requestAnimationFrame.bind(w);
      w.requestAnimationFrame = (callback) => request((time) => {
        const start = performance.now();
        callback(time);
        bench.times.push(performance.now() - start);
      });
      const proto = WebGL2RenderingContext.prototype;
      const drawElements = proto.drawElements;
      proto.drawElements = function (...args) { bench.draws += 1; return drawElements.apply(this, args); };
    }
    w.__frameBench.times = [];
    w.__frameBench.draws = 0;`);
  await sleep(seconds * 1000);
  const { times, draws } = await app.execute('return window.__frameBench;');
  const sorted = [...times].sort((a, b) => a - b);
  return {
    frames: times.length,
    draws,
    mean: times.reduce((s, t) => s + t, 0) / Math.max(1, times.length),
    median: sorted[Math.floor(sorted.length / 2)] ?? Number.NaN,
    p95: sorted[Math.floor(sorted.length * 0.95)] ?? Number.NaN,
    seconds,
  };
}

async function inWebKit() {
  const { startDesktop, startSessionBus, startDemoPlayer, startApp, temporaryDirectory, waitFor, onStop, run, stopAll } = harness;
  try {
    const desktop = await startDesktop();
    const bus = await startSessionBus();
    await startDemoPlayer(bus, [
      '--title', 'Song', '--artist', 'Artist', '--album', 'Album', '--length', '180',
      '--position', '5', '--status', 'Playing',
    ]);
    const services = await startLyricServices();
    onStop(() => services.close());
    const record = {
      id: 1, trackName: 'Song', artistName: 'Artist', albumName: 'Album', duration: 180,
      instrumental: false, plainLyrics: 'words', syncedLyrics: benchLrc(),
    };
    services.answers.lrclibExact = record;
    services.answers.lrclibSearch = [record];
    const app = await startApp({
      desktop,
      bus,
      dataHome: temporaryDirectory('mirl-bench-'),
      extra: {
        ...services.environment(),
      },
    });
    await waitFor(
      () => app.execute('return document.getElementById("stage").classList.contains("gpu-lyrics");'),
      'the stage to draw',
    );
    const timerStep = await app.execute(`
      const seen = new Set();
      const start = performance.now();
      while (performance.now() - start < 20) seen.add(performance.now() % 1);
      return seen.size > 50 ? 'fine' : 'coarse';`);
    const playing = await pageFrames(app, 4);
    run('gdbus', [
      'call', '--address', bus.address, '--dest', 'org.mpris.MediaPlayer2.demo',
      '--object-path', '/org/mpris/MediaPlayer2', '--method', 'org.mpris.MediaPlayer2.Player.Pause',
    ]);
    await waitFor(
      () => app.execute('return document.getElementById("stage").getAttribute("data-playing") === "false";'),
      'the page to see the pause',
    );
    await sleep(500);
    const paused = await pageFrames(app, 4);

    const box = await app.execute(`
      const box = document.querySelector('#stage canvas.lyric-canvas').getBoundingClientRect();
      return { width: Math.round(box.width), height: Math.round(box.height) };`);
    // The fixture goes in as the body of a WebDriver script, where the page's policy does not apply.
    await app.execute(`${fixture}\nwindow.mirlStage = mirlStage; return true;`);
    const upload = await app.execute(`return window.mirlStage.uploadBench(arguments[0], arguments[1], arguments[2]);`, box.width, box.height, ROUNDS);
    const loops = [];
    for (const copies of [1, 2, 1, 2]) {
      loops.push(
        await app.executeAsync(
          'window.mirlStage.redrawLoopBench(arguments[0], arguments[1], arguments[2], arguments[3]).then(done, (e) => done({ error: String(e) }));',
          60, copies, box.width, box.height,
        ),
      );
    }
    const parts = await partCosts(app.pid(), (part) =>
      app.executeAsync(
        'window.mirlStage.drawingPartLoop(arguments[0], arguments[1], arguments[2], arguments[3]).then(done, (e) => done({ error: String(e) }));',
        part, PART_FRAMES, box.width, box.height,
      ),
    );
    return { upload, playing, paused, timerStep, loops, parts };
  } finally {
    await stopAll();
  }
}

const ms = (value) => `${value.toFixed(2).padStart(8)} ms`;

const PATH_LABELS = {
  'three-default': 'three.js default (baseline)',
  unflipped: 'unflipped, flipped in shader',
  direct: 'direct, filtered in shader',
};

function printUpload(name, upload) {
  console.log(`\n${name}: ink 1200 × ${upload.inkHeight} onto a ${upload.width} × ${upload.height} canvas, lens on`);
  console.log(
    `  ${'path'.padEnd(30)} ${'main thread'.padStart(12)} ${'redraw, waited: median'.padStart(23)} ${'mean'.padStart(11)} ${'upload alone'.padStart(13)}  picture vs baseline`,
  );
  const baseline = upload.paths[0];
  upload.paths.forEach((p, i) => {
    const d = upload.differences[i];
    const ratio = i === 0 ? '' : `; redraw ×${(p.redraw.mean / baseline.redraw.mean).toFixed(2)}, main thread ×${(p.script / baseline.script).toFixed(2)}`;
    console.log(
      `  ${PATH_LABELS[p.path].padEnd(30)} ${ms(p.script).padStart(12)} ${ms(p.redraw.median).padStart(23)} ${ms(p.redraw.mean).padStart(11)} ${ms(p.redraw.mean - p.present.mean).padStart(13)}  max ${d.max} levels, ${d.over} over 2${ratio}`,
    );
  });
  console.log(`  drawing the ink (glow included): CPU canvas (the stage's) ${ms(upload.ink.cpu)}, accelerated canvas (baseline) ${ms(upload.ink.accelerated)}`);
}

function printLoops(name, loops) {
  console.log(`\n${name}: redrawing on every frame with the canvas on the page (two runs each)`);
  for (const copies of [1, 2]) {
    const runs = loops.filter((l) => l.copies === copies);
    const label = copies === 1 ? 'one ink texture (baseline)' : 'two, written in turn (the stage)';
    console.log(`  ${label.padEnd(34)} main thread per frame ${runs.map((l) => ms(l.mean)).join(',')}; in the upload call ${runs.map((l) => ms(l.upload)).join(',')}`);
  }
}

function printFrames(name, playing, paused, unit) {
  console.log(`\n${name}`);
  for (const [label, f] of [['words playing', playing], ['paused', paused]]) {
    const rate = f.seconds ? ` (${(f.draws / f.seconds).toFixed(1)} draws/s)` : '';
    console.log(`  ${label.padEnd(14)} ${unit}: mean ${ms(f.mean)}, median ${ms(f.median)}, p95 ${ms(f.p95)} over ${f.frames} frames, ${f.draws} stage draws${rate}`);
  }
}

function printParts(name, parts) {
  const over = (part) => parts[part] - parts.idle;
  console.log(`\n${name}: CPU of the whole process tree per frame, each part of a drawing alone (the least of two runs)`);
  console.log(`  idle frame loop (baseline) ${ms(parts.idle)}`);
  console.log(`  ink drawn and rastered     ${ms(over('ink'))} over idle`);
  console.log(`  quad drawn again           ${ms(over('present'))} over idle`);
  console.log(`    with the canvas hidden   ${ms(over('present-hidden'))} over idle`);
  console.log(`    with nothing else shown  ${ms(over('present-alone'))} over idle`);
  console.log(`  ink uploaded, quad drawn   ${ms(over('upload'))} over idle; the upload alone (the difference of two noisy loops) ${ms(parts.upload - parts.present)}`);
  console.log(`  a whole drawing            ${ms(over('whole'))} over idle (×${(parts.whole / parts.idle).toFixed(1)} the idle frame)`);
}

let status = 0;
const chromium = await inChromium().catch((error) => {
  console.error('Chromium part failed:', error);
  status = 1;
  return null;
});
const webkit = existsSync(process.env.MIRL_BINARY)
  ? await inWebKit().catch((error) => {
      console.error('WebKitGTK part failed:', error);
      status = 1;
      return null;
    })
  : (console.error(`WebKitGTK part skipped: no ${process.env.MIRL_BINARY}`), null);

console.log('\nGPU lyric stage');
if (chromium) printUpload('Chromium, SwiftShader', chromium.upload);
if (webkit) printUpload('WebKitGTK window, Mesa on Xvfb', webkit.upload);
if (chromium) printLoops('Chromium', chromium.loops);
if (webkit) printLoops('WebKitGTK window', webkit.loops);
if (webkit) {
  printFrames(
    `WebKitGTK window: the page's whole animation-frame callback (timer ${webkit.timerStep}${webkit.timerStep === 'coarse' ? ': trust the means' : ''})`,
    webkit.playing,
    webkit.paused,
    'script per frame',
  );
}
if (chromium) printFrames('Chromium: the stage render call per animation frame', chromium.playing, chromium.paused, 'render per frame');
if (chromium) printParts('Chromium, SwiftShader', chromium.parts);
if (webkit) printParts('WebKitGTK window, Mesa on Xvfb', webkit.parts);
process.exit(status);
