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
const CPU_SECONDS = Number(process.env.MIRL_FRAME_CPU_SECONDS ?? 10);
const meterSource = readFileSync(new URL('./lib/frame-meter.js', import.meta.url), 'utf8');

/** Times FRAMES frame callbacks, then counts frames against the web process's CPU time. */
async function measure(inspector, webPid, what) {
  console.error(`  measuring: ${what}`);
  await sleep(2000);
  await inspector.evaluate('window.__frameMeter.calibrate()');
  await inspector.evaluate('(window.__frameMeter.take(), window.__frameMeter.mode = "time")');
  const samples = [];
  for (let i = 0; i < 600 && samples.length < FRAMES; i += 1) {
    await sleep(500);
    samples.push(...(await inspector.evaluate('window.__frameMeter.take().samples')));
  }
  await inspector.evaluate('window.__frameMeter.mode = "count"');
  await sleep(500);
  await inspector.evaluate('window.__frameMeter.take()');
  const before = cpuSeconds([webPid]);
  const started = performance.now();
  await sleep(CPU_SECONDS * 1000);
  const after = cpuSeconds([webPid]);
  const { frames } = await inspector.evaluate('window.__frameMeter.take()');
  const seconds = (performance.now() - started) / 1000;
  return {
    median: median(samples),
    p99: quantile(samples, 0.99),
    count: samples.length,
    cpuPerFrame: ((after - before) * 1000) / frames,
    fps: frames / seconds,
  };
}

/** Checks the meter against known loads: it must read them back. */
async function checkMeter(inspector) {
  return inspector.evaluate(`(() => {
    const m = window.__frameMeter;
    const read = (ms) => {
      const r = [];
      for (let i = 0; i < 60; i += 1) r.push(m.time(() => m.load(ms)));
      r.sort((a, b) => a - b);
      return r[30];
    };
    return { small: read(0.05), large: read(0.5) };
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
  results.push(['bare window, empty frame loop (baseline)', await measure(bareInspector, bareWeb, 'bare window'), '']);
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
  const check = await checkMeter(inspector);
  const web = findChild(child.pid, 'WebKitWebProces');
  scene.player.seek(20);
  results.push(['words playing', await measure(inspector, web, 'words playing'), '2%']);

  scene.player.setPlaying(false);
  await waitForPage(inspector, `${stage}.dataset.playing === "false"`, 'the paused state');
  results.push(['paused (word-timed track)', await measure(inspector, web, 'paused'), '0.3%']);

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
    `${FRAMES} frames each; CPU of the web process over ${CPU_SECONDS} s`);
  console.log(`  meter check: a 0.050 ms load reads ${fixed(check.small, 3)} ms, ` +
    `a 0.500 ms load reads ${fixed(check.large, 3)} ms (${rate} clock reads per ms)`);
  printTable([
    ['state', 'median ms', 'p99 ms', 'median/budget', 'p99/budget', 'goal (median)', 'CPU ms/frame', 'CPU ratio', 'frames/s'],
    ...results.map(([name, r, goal]) => [
      name,
      fixed(r.median, 3),
      fixed(r.p99, 3),
      `${fixed((r.median / BUDGET_MS) * 100, 2)}%`,
      `${fixed((r.p99 / BUDGET_MS) * 100, 2)}%`,
      goal === '' ? '' : `<= ${goal}`,
      fixed(r.cpuPerFrame, 2),
      fixed(r.cpuPerFrame / baseline.cpuPerFrame, 2),
      fixed(r.fps, 1),
    ]),
  ]);
}

try {
  await main();
} finally {
  await stopAll();
}
