// The soak run: the real app under Xvfb with the demo player, the local lyric service fakes and
// covers, for MIRL_SOAK_MINUTES minutes (10 unless set). The player changes track every 20 s,
// alternating word-timed, line-timed, plain-only and no-lyrics tracks, seeks in every track and
// pauses in every third. Every 10 s it samples the PSS of the host and WebKit's processes, their
// CPU time, the page's JavaScript heap (after a collection), its element count and the round
// trip of a media_sessions call. It prints the series, the growth per minute after the first two
// minutes and over the last 15, and the memory against a bare WebKitGTK window that clears a
// WebGL canvas every frame (it holds the GL buffers any WebGL page needs), measured before and
// after the soak in the same run. Everything it starts is stopped at the end. Prints figures; never fails on them.
import { setTimeout as sleep } from 'node:timers/promises';

import { Inspector } from './lib/inspector.mjs';
import { anonymousKiB, commandNames, cpuSeconds, processTree, pssByKind, pssKiB, ussKiB } from './lib/processes.mjs';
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
import { fixed, median, printTable, slope } from './lib/stats.mjs';

const MINUTES = Number(process.env.MIRL_SOAK_MINUTES ?? 10);
const TRACK_SECONDS = 20;
const SAMPLE_SECONDS = 10;
const WARM_UP_SECONDS = 120;
const LATE_SECONDS = 15 * 60;
const SETTLE_SECONDS = 5;
const MiB = 1024;

const ROUND_TRIP = `(async () => {
  const calls = 5;
  const start = performance.now();
  for (let i = 0; i < calls; i += 1) await window.mirlHost.invoke('media_sessions');
  return (performance.now() - start) / calls;
})()`;

/** The PSS, private and anonymous memory of a bare window clearing a WebGL canvas every frame, once settled. */
async function bareMemory(scene) {
  const bare = await startBareWindow(scene, { webgl: true });
  await waitForWindow(scene, 'Bare WebKit');
  await sleep(SETTLE_SECONDS * 1000);
  const pids = processTree(bare.child.pid);
  const memory = { pss: pssKiB(pids), uss: ussKiB(pids), anonymous: anonymousKiB(pids), anonymousByRole: anonymousByRole(pids) };
  await stopNow(bare.child);
  return memory;
}

/** Which of the window's processes a command name is: the host (the app or the bare window) or WebKit's. */
function role(name) {
  if (name.startsWith('WebKitWebProces')) return 'web process';
  if (name.startsWith('WebKitNetworkPr')) return 'network process';
  if (name === 'mirl' || name.startsWith('mirl-bare-windo')) return 'host';
  return 'others';
}

/** Anonymous memory of the processes by role, in KiB. */
function anonymousByRole(pids) {
  const names = commandNames(pids);
  const byRole = {};
  pids.forEach((pid, i) => {
    const of = role(names[i]);
    byRole[of] = (byRole[of] ?? 0) + anonymousKiB([pid]);
  });
  return byRole;
}

/** What happens when, in seconds from the start: track changes, seeks, pauses and resumes. */
function schedule(seconds) {
  const events = [];
  for (let n = 1; n * TRACK_SECONDS < seconds; n += 1) {
    const at = n * TRACK_SECONDS;
    events.push({ at, what: 'track', n });
  }
  for (let n = 0; n * TRACK_SECONDS < seconds; n += 1) {
    const at = n * TRACK_SECONDS;
    events.push({ at: at + 7, what: 'seek', position: 20 + ((n * 37) % 140) });
    if (n % 3 === 1) {
      events.push({ at: at + 11, what: 'pause' });
      events.push({ at: at + 15, what: 'play' });
    }
  }
  return events.filter((event) => event.at < seconds).sort((a, b) => a.at - b.at);
}

async function main() {
  const scene = await startScene();
  console.error('  measuring: the bare window');
  const bareBefore = await bareMemory(scene);

  const { child, inspectorPort } = await startMirl(scene, { inspect: true });
  await waitForWindow(scene, 'Mirl');
  const inspector = await Inspector.connect(inspectorPort);
  await waitForPage(inspector, 'document.readyState === "complete" && !!window.mirlHost', 'the page');
  console.error(`  soaking for ${MINUTES} min`);

  const seconds = MINUTES * 60;
  const events = schedule(seconds);
  const samples = [];
  const started = performance.now();
  const elapsed = () => (performance.now() - started) / 1000;
  let kind = trackAt(0, scene.covers).kind;
  let lastCpu = cpuSeconds(processTree(child.pid));
  let lastAt = 0;
  for (let next = 0; next <= seconds; next += SAMPLE_SECONDS) {
    // Events due before this sample, each at its time.
    while (events.length > 0 && events[0].at <= next) {
      const event = events.shift();
      await sleep(Math.max(0, event.at - elapsed()) * 1000);
      if (event.what === 'track') {
        const track = trackAt(event.n, scene.covers);
        scene.show(track);
        scene.player.setTrack(track, 0);
        kind = track.kind;
      } else if (event.what === 'seek') {
        scene.player.seek(event.position);
      } else {
        scene.player.setPlaying(event.what === 'play');
      }
    }
    await sleep(Math.max(0, next - elapsed()) * 1000);
    const at = elapsed();
    const pids = processTree(child.pid);
    const pss = pssKiB(pids);
    const uss = ussKiB(pids);
    const anonymous = anonymousKiB(pids);
    const cpu = cpuSeconds(pids);
    const roundTrip = await inspector.evaluateAsync(ROUND_TRIP);
    const nodes = await inspector.evaluate('document.getElementsByTagName("*").length');
    const heap = await inspector.javascriptHeap();
    const names = commandNames(pids);
    const perProcess = Object.fromEntries(pids.map((pid, i) => [names[i], pssKiB([pid])]));
    const web = pids[names.findIndex((name) => name.startsWith('WebKitWebProces'))];
    const webKinds = web === undefined ? {} : pssByKind(web);
    const hostKinds = pssByKind(child.pid);
    const byRole = anonymousByRole(pids);
    samples.push({ at, kind, pss, uss, anonymous, anonymousByRole: byRole, perProcess, webKinds, hostKinds, cpuShare: at > lastAt ? (cpu - lastCpu) / (at - lastAt) : 0, heap, nodes, roundTrip });
    lastCpu = cpu;
    lastAt = at;
  }
  inspector.close();
  await stopNow(child);
  console.error('  measuring: the bare window again');
  const bareAfter = await bareMemory(scene);
  report(samples, bareBefore, bareAfter);
}

function report(samples, bareBefore, bareAfter) {
  console.log(`soak: ${MINUTES} min, a track every ${TRACK_SECONDS} s, a sample every ${SAMPLE_SECONDS} s`);
  printTable([
    ['t s', 'track', 'PSS MiB', 'private MiB', 'anonymous MiB', 'CPU s/s', 'JS heap MiB', 'elements', 'media_sessions ms'],
    ...samples.map((s) => [
      fixed(s.at, 0),
      s.kind,
      fixed(s.pss / MiB, 1),
      fixed(s.uss / MiB, 1),
      fixed(s.anonymous / MiB, 1),
      fixed(s.cpuShare, 3),
      fixed(s.heap / 1024 / 1024, 2),
      s.nodes,
      fixed(s.roundTrip, 2),
    ]),
  ]);
  const warm = samples.filter((s) => s.at >= WARM_UP_SECONDS);
  const minutes = warm.map((s) => s.at / 60);
  const growth = (values) => slope(minutes, values);
  const last = samples[samples.length - 1];
  // The last 15 minutes, or the second half of a shorter soak: whether the memory has levelled off.
  const lateFrom = Math.max(WARM_UP_SECONDS, Math.min(last.at - LATE_SECONDS, last.at / 2));
  const late = samples.filter((s) => s.at >= lateFrom);
  const lateSlope = (values) => slope(late.map((s) => s.at / 60), values);
  console.log(`\ngrowth per minute after the first ${WARM_UP_SECONDS / 60} minutes (least squares over ${warm.length} samples)`);
  printTable([
    ['', 'per minute', 'goal'],
    ['PSS, MiB', fixed(growth(warm.map((s) => s.pss / MiB)), 3), '< 0.5'],
    // PSS also moves when other programs that map the same libraries start or end.
    ['private memory (USS), MiB', fixed(growth(warm.map((s) => s.uss / MiB)), 3), '< 0.5'],
    [`PSS over the last ${fixed((last.at - lateFrom) / 60, 0)} min, MiB`, fixed(lateSlope(late.map((s) => s.pss / MiB)), 3), '< 0.3'],
    [`private memory over the last ${fixed((last.at - lateFrom) / 60, 0)} min, MiB`, fixed(lateSlope(late.map((s) => s.uss / MiB)), 3), '< 0.3'],
    // Private pages of libraries become shared and back as other programs map them; anonymous
    // memory is only what the app's processes hold themselves.
    ['anonymous memory, MiB', fixed(growth(warm.map((s) => s.anonymous / MiB)), 3), '< 0.5'],
    [`anonymous memory over the last ${fixed((last.at - lateFrom) / 60, 0)} min, MiB`, fixed(lateSlope(late.map((s) => s.anonymous / MiB)), 3), '< 0.3'],
    ['JS heap, MiB', fixed(growth(warm.map((s) => s.heap / 1024 / 1024)), 3), 'flat'],
    ['elements', fixed(growth(warm.map((s) => s.nodes)), 2), 'flat'],
    ['media_sessions round trip, ms', fixed(growth(warm.map((s) => s.roundTrip)), 3), 'flat'],
  ]);
  // Where any growth is: each process, and the web process by kind of mapping.
  const first = warm[0] ?? samples[0];
  const lateFirst = late[0] ?? first;
  const rows = [];
  for (const name of Object.keys(last.perProcess)) {
    const of = (s) => (s.perProcess[name] ?? Number.NaN) / MiB;
    rows.push([`${name} PSS`, fixed(of(first), 1), fixed(of(lateFirst), 1), fixed(of(last), 1), fixed(lateSlope(late.map(of)), 3)]);
  }
  for (const [process, field] of [['web process', 'webKinds'], ['host', 'hostKinds']]) {
    for (const name of Object.keys(last[field])) {
      const of = (s) => (s[field][name] ?? Number.NaN) / MiB;
      rows.push([`${process}, ${name}`, fixed(of(first), 1), fixed(of(lateFirst), 1), fixed(of(last), 1), fixed(lateSlope(late.map(of)), 3)]);
    }
  }
  console.log('\nwhere the memory is, MiB');
  printTable([['', `at ${fixed(first.at / 60, 0)} min`, `at ${fixed(lateFirst.at / 60, 0)} min`, 'at the end', 'late MiB/min'], ...rows]);
  console.log('\nmemory after the soak against a bare WebKitGTK window clearing a WebGL canvas every frame');
  // PSS counts shared libraries in shares, so it also moves with the other programs that map them
  // at the time, and so do private pages of libraries; anonymous memory does not.
  const against = [['', 'baseline before', 'after', 'Mirl after the soak', 'ratio', 'goal']];
  for (const [label, field, goal] of [['PSS, MiB', 'pss', '<= 1.15'], ['private memory (USS), MiB', 'uss', ''], ['anonymous memory, MiB', 'anonymous', '']]) {
    const bare = (bareBefore[field] + bareAfter[field]) / 2;
    against.push([label, fixed(bareBefore[field] / MiB, 1), fixed(bareAfter[field] / MiB, 1), fixed(last[field] / MiB, 1), fixed(last[field] / bare, 2), goal]);
  }
  printTable(against);
  // Where the level above the bare window is: the same processes on both sides.
  console.log('\nanonymous memory by process after the soak, MiB');
  const roles = ['host', 'web process', 'network process', 'others'];
  const byRole = [['', 'baseline before', 'after', 'Mirl after the soak', 'Mirl above the baseline']];
  for (const name of roles) {
    const of = (memory) => (memory.anonymousByRole[name] ?? 0) / MiB;
    const bare = (of(bareBefore) + of(bareAfter)) / 2;
    byRole.push([name, fixed(of(bareBefore), 1), fixed(of(bareAfter), 1), fixed(of(last), 1), fixed(of(last) - bare, 1)]);
  }
  printTable(byRole);
  console.log(
    `\nCPU over the soak: median ${fixed(median(samples.slice(1).map((s) => s.cpuShare)), 3)} CPU s/s; ` +
      `media_sessions round trip: median ${fixed(median(samples.map((s) => s.roundTrip)), 2)} ms`,
  );
}

try {
  await main();
} finally {
  await stopAll();
}
