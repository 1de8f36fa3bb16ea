// Start-up to first paint of the full page, and memory once settled, of Mirl against a bare
// WebKitGTK window whose almost empty page runs in WebKit's sandbox, as Mirl's does, started in
// turn on the same display in the same run; for scale also the bare window without the sandbox,
// and one clearing a WebGL canvas every frame (the memory any WebGL page holds). The first paint is the page's own first-contentful-paint entry: Mirl's
// page builds all of its elements in one script before that paint, so it is the full page. Its
// time is read on the page's clock (time origin plus the entry's time) against the moment of the
// spawn, through the remote inspector, after the paint. Every start gets empty data folders, so
// Mesa's shader cache is cold as on a first start ever; the goal's pair is then started again
// with their caches kept from one start to the next, as a user's are. Prints figures; never
// fails on them.
import { setTimeout as sleep } from 'node:timers/promises';

import { Inspector } from './lib/inspector.mjs';
import { processTree, pssKiB, ussKiB } from './lib/processes.mjs';
import {
  startBareWindow,
  startMirl,
  startScene,
  stopAll,
  stopNow,
  temporaryDirectory,
  waitForWindow,
} from './lib/scene.mjs';
import { fixed, median, printTable } from './lib/stats.mjs';

const RUNS = Number(process.env.RUNS ?? 7);
const SETTLE_SECONDS = 5;

const FIRST_PAINT = `(() => {
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  return paint === undefined ? null : [performance.timeOrigin, paint.startTime];
})()`;

async function measure(scene, start, title) {
  const spawned = Date.now();
  const { child, inspectorPort } = await start();
  await waitForWindow(scene, title);
  // Looked at only after the window shows, so the inspector takes no part in the start.
  await sleep(1000);
  const inspector = await Inspector.connect(inspectorPort);
  let painted = null;
  for (let i = 0; i < 300 && painted === null; i += 1) {
    painted = await inspector.evaluate(FIRST_PAINT);
    if (painted === null) await sleep(100);
  }
  inspector.close();
  // Where the time went: until the page's navigation began, and from there to its paint.
  if (painted !== null) console.error(`    ${title}: navigation after ${fixed(painted[0] - spawned, 0)} ms, paint ${fixed(painted[1], 0)} ms later`);
  if (painted !== null) painted = painted[0] + painted[1];
  await sleep(SETTLE_SECONDS * 1000);
  const pids = processTree(child.pid);
  const memory = { pss: pssKiB(pids), uss: ussKiB(pids) };
  await stopNow(child);
  return { paint: painted === null ? Number.NaN : painted - spawned, ...memory };
}

async function main() {
  const scene = await startScene();
  const runs = { bare: [], mirl: [], webgl: [], sandboxed: [] };
  for (let run = 1; run <= RUNS; run += 1) {
    console.error(`  run ${run} of ${RUNS}`);
    runs.bare.push(await measure(scene, () => startBareWindow(scene, { inspect: true }), 'Bare WebKit'));
    runs.mirl.push(await measure(scene, () => startMirl(scene, { inspect: true }), 'Mirl'));
    runs.webgl.push(await measure(scene, () => startBareWindow(scene, { webgl: true, inspect: true }), 'Bare WebKit'));
    runs.sandboxed.push(await measure(scene, () => startBareWindow(scene, { sandbox: true, inspect: true }), 'Bare WebKit'));
  }
  // The same two again as a user starts them, with the caches of the starts before: one start
  // unmeasured to fill them, then RUNS measured.
  const warm = { mirl: [], sandboxed: [] };
  const mirlCache = temporaryDirectory('mirl-bench-cache-');
  const bareCache = temporaryDirectory('mirl-bench-cache-');
  const warmMirl = () => measure(scene, () => startMirl(scene, { inspect: true, cacheHome: mirlCache }), 'Mirl');
  const warmBare = () =>
    measure(scene, () => startBareWindow(scene, { sandbox: true, inspect: true, cacheHome: bareCache }), 'Bare WebKit');
  console.error('  caches kept: one start each to fill them');
  await warmMirl();
  await warmBare();
  for (let run = 1; run <= RUNS; run += 1) {
    console.error(`  caches kept: run ${run} of ${RUNS}`);
    warm.mirl.push(await warmMirl());
    warm.sandboxed.push(await warmBare());
  }
  const warmPaint = (name) => median(warm[name].map((r) => r.paint));
  const of = (name, key) => median(runs[name].map((r) => r[key]));
  const against = (baseline, label, key, scale, digits) => [
    label,
    fixed(of(baseline, key) / scale, digits),
    fixed(of('mirl', key) / scale, digits),
    fixed(of('mirl', key) / of(baseline, key), 2),
  ];
  console.log(`start-up and memory, median of ${RUNS} starts each (memory ${SETTLE_SECONDS} s after the paint)`);
  printTable([
    ['', 'baseline', 'Mirl', 'ratio', 'goal'],
    [...against('sandboxed', 'start-up to first paint, ms (bare window, sandboxed)', 'paint', 1, 0), '<= 1.15'],
    [
      'the same, caches kept from the start before',
      fixed(warmPaint('sandboxed'), 0),
      fixed(warmPaint('mirl'), 0),
      fixed(warmPaint('mirl') / warmPaint('sandboxed'), 2),
      '<= 1.15',
    ],
    [...against('bare', 'start-up to first paint, ms (bare window, no sandbox)', 'paint', 1, 0), ''],
    [...against('webgl', 'memory (PSS), MiB (bare window clearing WebGL)', 'pss', 1024, 1), ''],
    [...against('webgl', 'memory (private, USS), MiB (bare window clearing WebGL)', 'uss', 1024, 1), ''],
    [...against('bare', 'memory (PSS), MiB (bare window, empty page)', 'pss', 1024, 1), ''],
  ]);
}

try {
  await main();
} finally {
  await stopAll();
}
