// Start-up to first paint of the full page, and memory once settled, of Mirl against a bare
// WebKitGTK window showing an almost empty page, started in turn on the same display in the same
// run; for scale also one drawing a WebGL canvas every frame, and one whose page runs in WebKit's
// sandbox as Mirl's does. The first paint is the page's own first-contentful-paint entry: Mirl's
// page builds all of its elements in one script before that paint, so it is the full page. Its
// time is read on the page's clock (time origin plus the entry's time) against the moment of the
// spawn, through the remote inspector, after the paint. Prints figures; never fails on them.
import { setTimeout as sleep } from 'node:timers/promises';

import { Inspector } from './lib/inspector.mjs';
import { processTree, pssKiB, ussKiB } from './lib/processes.mjs';
import { startBareWindow, startMirl, startScene, stopAll, stopNow, waitForWindow } from './lib/scene.mjs';
import { fixed, median, printTable } from './lib/stats.mjs';

const RUNS = Number(process.env.RUNS ?? 5);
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
  const of = (name, key) => median(runs[name].map((r) => r[key]));
  const row = (label, key, scale, digits) => [
    label,
    fixed(of('bare', key) / scale, digits),
    fixed(of('mirl', key) / scale, digits),
    fixed(of('mirl', key) / of('bare', key), 2),
  ];
  console.log(`start-up and memory, median of ${RUNS} starts each (memory ${SETTLE_SECONDS} s after the paint)`);
  printTable([
    ['', 'bare WebKit', 'Mirl', 'ratio', 'goal'],
    [...row('start-up to first paint, ms', 'paint', 1, 0), '<= 1.15'],
    [...row('memory (PSS), MiB', 'pss', 1024, 1), ''],
    [...row('memory (private, USS), MiB', 'uss', 1024, 1), ''],
  ]);
  // Not the goal's baseline: what drawing with WebGL alone costs on this machine's graphics stack.
  console.log('For scale, a bare window that clears a window-sized WebGL canvas every frame (not the goal\'s baseline):');
  printTable([
    ['', 'bare WebKit with WebGL', 'Mirl against it'],
    ['memory (PSS), MiB', fixed(of('webgl', 'pss') / 1024, 1), fixed(of('mirl', 'pss') / of('webgl', 'pss'), 2)],
    ['memory (private, USS), MiB', fixed(of('webgl', 'uss') / 1024, 1), fixed(of('mirl', 'uss') / of('webgl', 'uss'), 2)],
  ]);
  // Mirl's page runs in WebKit's sandbox, which a bare window leaves off; this shows its share.
  console.log('For scale, the bare window with its page in WebKit\'s sandbox, as Mirl\'s is (not the goal\'s baseline):');
  printTable([
    ['', 'bare WebKit, sandboxed', 'Mirl against it'],
    ['start-up to first paint, ms', fixed(of('sandboxed', 'paint'), 0), fixed(of('mirl', 'paint') / of('sandboxed', 'paint'), 2)],
  ]);
}

try {
  await main();
} finally {
  await stopAll();
}
