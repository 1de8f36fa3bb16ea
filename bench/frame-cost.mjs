// Frame cost: the page's own script time per animation frame in the real WebKitGTK window,
// while words play, while lines play and while paused, as a share of the 16.7 ms frame budget;
// and the CPU time per frame of the web process, beside a bare WebKitGTK window running an
// empty animation-frame loop in the same run. Prints figures; never fails on them.
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';

import { Inspector } from './lib/inspector.mjs';
import { cpuSeconds, findChild } from './lib/processes.mjs';
import {
  startBareWindow,
  startMirl,
  startScene,
  stopAll,
  stopNow,
  trackAt,
  waitForPage,
  waitForWindow,
} from './lib/scene.mjs';
import { fixed, median, printTable, quantile } from './lib/stats.mjs';

const BUDGET_MS = 1000 / 60;
const FRAMES = Number(process.env.MIRL_FRAME_SAMPLES ?? 600);
// Paused, the page's frame loop rests between polls (two frames a second), so fewer frames are timed.
const PAUSED_FRAMES = Number(process.env.MIRL_FRAME_PAUSED_SAMPLES ?? 100);
const CPU_SECONDS = Number(process.env.MIRL_FRAME_CPU_SECONDS ?? 10);
const meterSource = readFileSync(new URL('./lib/frame-meter.js', import.meta.url), 'utf8');

/** The meter's batch size, as the page's copy of the meter has it. */
const batchOf = (inspector) => inspector.evaluate('window.__frameMeter.batch');

/** Runs the meter's mode ("batch" or "loop") until it has `wanted` samples. */
async function sample(inspector, mode, wanted) {
  await inspector.evaluate('window.__frameMeter.calibrate()');
  await inspector.evaluate(`(window.__frameMeter.clear(), window.__frameMeter.mode = "${mode}")`);
  const samples = [];
  const singles = [];
  for (let i = 0; i < 600 && samples.length < wanted; i += 1) {
    await sleep(500);
    const taken = await inspector.evaluate('window.__frameMeter.take()');
    samples.push(...taken.samples);
    singles.push(...taken.singles);
  }
  await inspector.evaluate('window.__frameMeter.mode = "count"');
  return { samples, singles };
}

/**
 * Times `timed` frame callbacks in the meter's batches (and, for a frame that repeats exactly, the
 * callback run in a loop), then counts frames against the web process's CPU time.
 */
async function measure(inspector, webPid, what, { repeats = false, timed = FRAMES } = {}) {
  console.error(`  measuring: ${what}`);
  await sleep(2000);
  const { samples, singles } = await sample(inspector, 'batch', timed / (await batchOf(inspector)));
  const looped = repeats ? median((await sample(inspector, 'loop', Math.min(60, timed / 5))).samples) : Number.NaN;
  await sleep(500);
  await inspector.evaluate('window.__frameMeter.take()');
  const before = cpuSeconds([webPid]);
  const started = performance.now();
  await sleep(CPU_SECONDS * 1000);
  const after = cpuSeconds([webPid]);
  const { frames } = await inspector.evaluate('window.__frameMeter.take()');
  const seconds = (performance.now() - started) / 1000;
  return {
    mean: singles.reduce((sum, value) => sum + value, 0) / singles.length,
    median: median(samples),
    singleP99: quantile(singles, 0.99),
    looped,
    count: singles.length,
    cpuPerFrame: ((after - before) * 1000) / frames,
    cpuShare: (after - before) / seconds,
    fps: frames / seconds,
  };
}

/** Checks the meter against known loads: it must read them back. */
async function checkMeter(inspector) {
  return inspector.evaluate(`(() => {
    const m = window.__frameMeter;
    m.calibrate();
    return { none: m.mean(() => 0, 200), small: m.mean(() => m.load(0.05), 200), large: m.mean(() => m.load(0.5), 200) };
  })()`);
}

async function main() {
  const scene = await startScene();
  const results = [];

  // The baseline first: an empty frame loop in a bare window, metered the same way.
  const bare = await startBareWindow(scene, { animate: true, inspect: true });
  await waitForWindow(scene, 'Bare WebKit');
  const bareInspector = await Inspector.connect(bare.inspectorPort);
  await waitForPage(bareInspector, 'document.readyState === "complete" && document.title === "bare"', 'the bare page');
  await bareInspector.evaluate(meterSource);
  const bareWeb = findChild(bare.child.pid, 'WebKitWebProces');
  results.push(['bare window, empty frame loop (baseline)', await measure(bareInspector, bareWeb, 'bare window', { repeats: true }), '']);
  bareInspector.close();
  await stopNow(bare.child);

  const { child, inspectorPort } = await startMirl(scene, { inspect: true });
  await waitForWindow(scene, 'Mirl');
  const inspector = await Inspector.connect(inspectorPort);
  const stage = 'document.querySelector("#stage")';
  await waitForPage(
    inspector,
    `${stage}.dataset.timing === "word" && ${stage}.classList.contains("gpu-lyrics")`,
    'word timings on the stage',
  );
  const rate = await inspector.evaluate(meterSource);
  const batch = await batchOf(inspector);
  const check = await checkMeter(inspector);
  const web = findChild(child.pid, 'WebKitWebProces');
  scene.player.seek(20);
  results.push(['words playing', await measure(inspector, web, 'words playing'), '2%']);

  scene.player.setPlaying(false);
  await waitForPage(inspector, `${stage}.dataset.playing === "false"`, 'the paused state');
  results.push(['paused (word-timed track)', await measure(inspector, web, 'paused', { repeats: true, timed: PAUSED_FRAMES }), '0.3%']);

  const lines = trackAt(1, scene.covers);
  scene.show(lines);
  scene.player.setTrack(lines, 20);
  scene.player.setPlaying(true);
  await waitForPage(
    inspector,
    `${stage}.dataset.timing === "line" && ${stage}.dataset.playing === "true"`,
    'line timings',
  );
  results.push(['lines playing', await measure(inspector, web, 'lines playing'), '']);
  inspector.close();

  const baseline = results[0][1];
  console.log(`frame cost: page script per animation frame (budget ${fixed(BUDGET_MS, 1)} ms), ` +
    `${FRAMES} frames each (${PAUSED_FRAMES} paused) in batches of ${batch}; CPU of the web process over ${CPU_SECONDS} s`);
  console.log(`  meter check: no load reads ${fixed(check.none, 3)} ms, a 0.050 ms load ${fixed(check.small, 3)} ms, ` +
    `a 0.500 ms load ${fixed(check.large, 3)} ms (${rate} clock reads per ms)`);
  console.log(`  mean: of all frames; median: of ${batch}-frame batch means; warm: a paused frame's callback run 200 times in`);
  console.log('  one frame and divided (caches warm); p99 single: of single frames, in whole ms; paused, the frame loop');
  console.log('  rests between polls, so CPU s/s, not CPU per frame, compares it with the baseline');
  const share = (ms) => `${fixed((ms / BUDGET_MS) * 100, 2)}%`;
  printTable([
    ['state', 'mean ms', 'median ms', 'median/budget', 'goal', 'warm ms', 'p99 single ms', 'CPU ms/frame', 'CPU ratio', 'CPU s/s', 'frames/s'],
    ...results.map(([name, r, goal]) => [
      name,
      fixed(r.mean, 3),
      fixed(r.median, 3),
      share(r.median),
      goal === '' ? '' : `<= ${goal}`,
      Number.isNaN(r.looped) ? '' : `${fixed(r.looped, 4)} (${share(r.looped)})`,
      fixed(r.singleP99, 0),
      fixed(r.cpuPerFrame, 2),
      fixed(r.cpuPerFrame / baseline.cpuPerFrame, 2),
      fixed(r.cpuShare, 3),
      fixed(r.fps, 1),
    ]),
  ]);
}

try {
  await main();
} finally {
  await stopAll();
}
