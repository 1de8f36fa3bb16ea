// CPU and frames of the whole app (host and WebKit's processes) while words play on the GPU stage,
// against the same app with its decorations (side lights, ribbons, noise) hidden, and the frames
// of the hidden page against a track without lyrics; then the paused app against a bare WebKitGTK
// window running an empty animation-frame loop. The app states alternate in rounds within one
// run, so each ratio compares figures taken a minute apart on the same machine; the table shows
// the median ratio and its spread over the rounds. For scale it also measures a bare window whose
// WebGL canvas changes every frame. The inspector stays connected to hide the decorations and to
// count the page's frames. Prints figures; never fails on them.
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';

import { setDecorationsHidden } from './lib/decorations.mjs';
import { Inspector } from './lib/inspector.mjs';
import { cpuSeconds, processTree } from './lib/processes.mjs';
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
import { fixed, median, printTable } from './lib/stats.mjs';

const SECONDS = Number(process.env.MIRL_CPU_SECONDS ?? 20);
const ROUNDS = Number(process.env.MIRL_CPU_ROUNDS ?? 3);
const SETTLE_SECONDS = 4;
const PAUSED_SETTLE_SECONDS = 15;
const meterSource = readFileSync(new URL('./lib/frame-meter.js', import.meta.url), 'utf8');
const stage = 'document.querySelector("#stage")';

/** CPU seconds per second of the process and its descendants, and the page's frames per second. */
async function over(pid, inspector) {
  if (inspector) await inspector.evaluate('window.__frameMeter.take()');
  const before = cpuSeconds(processTree(pid));
  const started = performance.now();
  await sleep(SECONDS * 1000);
  const cpu = cpuSeconds(processTree(pid)) - before;
  const taken = inspector ? await inspector.evaluate('window.__frameMeter.take()') : { frames: Number.NaN, shown: Number.NaN };
  const seconds = (performance.now() - started) / 1000;
  return { cpu: cpu / seconds, fps: taken.frames / seconds, shown: taken.shown / seconds };
}

async function bareLoop(scene, { webgl = false } = {}) {
  console.error(`  measuring: bare window, ${webgl ? 'WebGL canvas cleared every frame' : 'empty frame loop'}`);
  const bare = await startBareWindow(scene, webgl ? { webgl: true } : { animate: true });
  await waitForWindow(scene, 'Bare WebKit');
  await sleep(SETTLE_SECONDS * 1000);
  const share = await over(bare.child.pid);
  await stopNow(bare.child);
  return share.cpu;
}

/** Plays the track of `kind` from 10 s in and waits until the stage shows it playing. */
async function play(scene, inspector, number, timing) {
  const track = trackAt(number, scene.covers);
  scene.show(track);
  scene.player.setTrack(track, 10);
  scene.player.setPlaying(true);
  await waitForPage(inspector, `${stage}.dataset.timing === "${timing}" && ${stage}.dataset.playing === "true"`, timing);
}

async function rounds(scene, child, inspector) {
  const runs = [];
  for (let round = 1; round <= ROUNDS; round += 1) {
    const run = {};
    for (const [name, hidden] of [['shown', false], ['hidden', true]]) {
      console.error(`  round ${round}: words playing, decorations ${name}`);
      await setDecorationsHidden(inspector, hidden);
      scene.player.seek(10);
      await sleep(SETTLE_SECONDS * 1000);
      run[name] = await over(child.pid, inspector);
    }
    await setDecorationsHidden(inspector, false);
    console.error(`  round ${round}: a track without lyrics`);
    await play(scene, inspector, 3, 'empty');
    await sleep(SETTLE_SECONDS * 1000);
    run.none = await over(child.pid, inspector);
    await play(scene, inspector, 4, 'word');
    runs.push(run);
  }
  return runs;
}

async function main() {
  const scene = await startScene();
  const bareBefore = await bareLoop(scene);

  const { child, inspectorPort } = await startMirl(scene, { inspect: true });
  await waitForWindow(scene, 'Mirl');
  const inspector = await Inspector.connect(inspectorPort);
  await waitForPage(inspector, `${stage}.dataset.timing === "word" && ${stage}.classList.contains("gpu-lyrics")`, 'word timings');
  await inspector.evaluate(meterSource);
  const runs = await rounds(scene, child, inspector);

  // Paused, nothing looks into the page while it is measured: a connected inspector costs CPU.
  inspector.close();
  scene.player.setPlaying(false);
  const confirm = await Inspector.connect(inspectorPort);
  await waitForPage(confirm, `${stage}.dataset.playing === "false"`, 'the paused state');
  confirm.close();
  // The track changes of the rounds leave lookups and cover work behind; let them finish.
  await sleep(PAUSED_SETTLE_SECONDS * 1000);
  console.error('  measuring: paused');
  const paused = await over(child.pid);
  await stopNow(child);

  const bareAfter = await bareLoop(scene);
  const bare = (bareBefore + bareAfter) / 2;
  const webglLoop = await bareLoop(scene, { webgl: true });
  report(runs, { paused, bare, bareBefore, bareAfter, webglLoop });
}

function report(runs, { paused, bare, bareBefore, bareAfter, webglLoop }) {
  const spread = (values, digits = 2) =>
    `${fixed(median(values), digits)} (${fixed(Math.min(...values), digits)}–${fixed(Math.max(...values), digits)})`;
  const of = (name, key) => runs.map((run) => run[name][key]);
  const ratio = (a, b, key) => runs.map((run) => run[a][key] / run[b][key]);
  console.log(`CPU of the whole app (host and WebKit's processes) and the page's frames, ${ROUNDS} rounds of ${SECONDS} s each;`);
  console.log('median (lowest–highest) over the rounds');
  const row = (label, name) => [label, spread(of(name, 'cpu'), 3), spread(of(name, 'fps'), 1), spread(of(name, 'shown'), 1)];
  printTable([
    ['words playing on the GPU stage', 'CPU s/s', 'frames/s', 'refreshes with a frame/s'],
    row('as shipped', 'shown'),
    row('decorations hidden', 'hidden'),
    row('a track without lyrics, as shipped', 'none'),
  ]);
  console.log('\nratios, each from one round\'s own figures');
  printTable([
    ['', 'ratio', 'goal'],
    ['CPU, as shipped / decorations hidden', spread(ratio('shown', 'hidden', 'cpu')), '<= 1.3'],
    ['frames, as shipped / decorations hidden', spread(ratio('shown', 'hidden', 'fps')), '>= 0.95'],
    ['frames, decorations hidden / a track without lyrics', spread(ratio('hidden', 'none', 'fps')), '>= 0.9'],
    ['refreshes with a frame, as shipped / decorations hidden', spread(ratio('shown', 'hidden', 'shown')), '>= 0.95'],
    ['refreshes with a frame, decorations hidden / a track without lyrics', spread(ratio('hidden', 'none', 'shown')), '>= 0.9'],
    [`CPU paused (${fixed(paused.cpu, 3)} s/s) / bare window's empty frame loop (${fixed(bare, 3)}: ${fixed(bareBefore, 3)} before, ${fixed(bareAfter, 3)} after)`,
      fixed(paused.cpu / bare, 2), '<= 1.1'],
  ]);
  console.log(`\nFor scale (not a goal's baseline): a bare window clearing a WebGL canvas every frame takes ${fixed(webglLoop, 3)} CPU s/s.`);
}

try {
  await main();
} finally {
  await stopAll();
}
