// CPU of the whole app (host and WebKit's processes) over 60 s of word-timed playback, and over
// 60 s paused, against a bare WebKitGTK window running an empty animation-frame loop, measured
// before and after the app in the same run. For scale it also measures a bare window whose
// WebGL canvas changes every frame: where the compositor runs in software, that alone takes
// most of a core. Nothing looks into the pages while they are measured. Prints figures; never
// fails on them.
import { setTimeout as sleep } from 'node:timers/promises';

import { Inspector } from './lib/inspector.mjs';
import { cpuSeconds, processTree } from './lib/processes.mjs';
import {
  startBareWindow,
  startMirl,
  startScene,
  stopAll,
  stopNow,
  waitForPage,
  waitForWindow,
} from './lib/scene.mjs';
import { fixed, printTable } from './lib/stats.mjs';

const SECONDS = Number(process.env.MIRL_CPU_SECONDS ?? 60);
const SETTLE_SECONDS = 5;

/** CPU seconds the process and its descendants use over SECONDS of wall time. */
async function cpuOver(pid) {
  const before = cpuSeconds(processTree(pid));
  const started = performance.now();
  await sleep(SECONDS * 1000);
  const used = cpuSeconds(processTree(pid)) - before;
  return used / ((performance.now() - started) / 1000);
}

async function bareLoop(scene, { webgl = false } = {}) {
  console.error(`  measuring: bare window, ${webgl ? 'WebGL canvas cleared every frame' : 'empty frame loop'}`);
  const bare = await startBareWindow(scene, webgl ? { webgl: true } : { animate: true });
  await waitForWindow(scene, 'Bare WebKit');
  await sleep(SETTLE_SECONDS * 1000);
  const share = await cpuOver(bare.child.pid);
  await stopNow(bare.child);
  return share;
}

async function main() {
  const scene = await startScene();
  const bareBefore = await bareLoop(scene);

  // The inspector only confirms what the page shows before each measurement, then leaves.
  const { child, inspectorPort } = await startMirl(scene, { inspect: true });
  await waitForWindow(scene, 'Mirl');
  const confirm = async (expression, what) => {
    const inspector = await Inspector.connect(inspectorPort);
    try {
      await waitForPage(inspector, expression, what);
    } finally {
      inspector.close();
    }
  };
  const stage = 'document.querySelector("#stage")';
  await confirm(`${stage}.dataset.timing === "word" && ${stage}.classList.contains("gpu-lyrics")`, 'word timings');
  scene.player.seek(10);
  await sleep(SETTLE_SECONDS * 1000);
  console.error('  measuring: words playing');
  const words = await cpuOver(child.pid);

  scene.player.setPlaying(false);
  await confirm(`${stage}.dataset.playing === "false"`, 'the paused state');
  await sleep(SETTLE_SECONDS * 1000);
  console.error('  measuring: paused');
  const paused = await cpuOver(child.pid);
  await stopNow(child);

  const bareAfter = await bareLoop(scene);
  const bare = (bareBefore + bareAfter) / 2;
  // Not the goal's baseline: what compositing alone costs on this machine's graphics stack.
  const webglLoop = await bareLoop(scene, { webgl: true });
  console.log(`CPU of the whole app over ${SECONDS} s, in CPU seconds per second (host and WebKit's processes)`);
  printTable([
    ['', 'CPU s/s', 'ratio', 'goal'],
    [`bare window, empty frame loop (baseline; ${fixed(bareBefore, 3)} before, ${fixed(bareAfter, 3)} after)`, fixed(bare, 3), '1.00', ''],
    ['Mirl, word-timed track playing', fixed(words, 3), fixed(words / bare, 2), '<= 1.5'],
    ['Mirl, paused', fixed(paused, 3), fixed(paused / bare, 2), '<= 1.1'],
  ]);
  console.log('For scale, a window whose pixels change on every frame (not the goal\'s baseline):');
  printTable([
    ['', 'CPU s/s', 'Mirl playing against it'],
    ['bare window, WebGL canvas cleared every frame', fixed(webglLoop, 3), fixed(words / webglLoop, 2)],
  ]);
}

try {
  await main();
} finally {
  await stopAll();
}
