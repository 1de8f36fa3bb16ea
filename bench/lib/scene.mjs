// What the benchmarks run the real app in: the end-to-end harness's display, session bus and
// demo player, the local fakes of the lyric services, covers, and the four kinds of tracks
// (word-timed, line-timed, plain lyrics only, no lyrics). Set MIRL_BINARY, MIRL_DEMO_PLAYER and
// MIRL_BARE_WINDOW before importing.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { processTree } from './processes.mjs';
import {
  appEnvironment,
  freePort,
  onStop,
  run,
  startDemoPlayer,
  startDesktop,
  startSessionBus,
  stopAll,
  stopProcess,
  temporaryDirectory,
} from '../../tests/e2e/harness.mjs';
import { startLyricServices } from '../../tests/fakes/lyric-services.mjs';

export { onStop, stopAll, temporaryDirectory };

const PLAYER = 'org.mpris.MediaPlayer2.demo';
export const TRACK_SECONDS = 200;
export const KINDS = ['word', 'line', 'plain', 'none'];
// MIRL_BENCH_LINE_SECONDS shortens the lines: what grows per line then shows within minutes.
const LINE_SECONDS = Number(process.env.MIRL_BENCH_LINE_SECONDS ?? 4);
const WORDS_PER_LINE = 6;
const WORDS = ['light', 'over', 'the', 'river', 'we', 'drive', 'into', 'morning', 'again', 'slowly'];

const clock = (seconds) => {
  const minutes = Math.floor(seconds / 60);
  return `${String(minutes).padStart(2, '0')}:${(seconds - minutes * 60).toFixed(2).padStart(5, '0')}`;
};

function lineText(line) {
  return Array.from({ length: WORDS_PER_LINE }, (_, i) => WORDS[(line * 3 + i) % WORDS.length]).join(' ');
}

/** The LRCLIB record of a track of the given kind, or null for a track without lyrics. */
export function lyricRecord(kind, track) {
  if (kind === 'none') return null;
  const count = Math.floor(TRACK_SECONDS / LINE_SECONDS) - 1;
  const lines = Array.from({ length: count }, (_, i) => ({ time: 2 + i * LINE_SECONDS, text: lineText(i) }));
  const wordLine = ({ time, text }) =>
    `[${clock(time)}]` +
    text
      .split(' ')
      .map((word, i) => `<${clock(time + (i * LINE_SECONDS) / 8)}>${word} `)
      .join('') +
    `<${clock(time + (WORDS_PER_LINE * LINE_SECONDS) / 8)}>`;
  const synced = {
    word: lines.map(wordLine).join('\n'),
    line: lines.map(({ time, text }) => `[${clock(time)}]${text}`).join('\n'),
    plain: null,
  }[kind];
  return {
    id: 9000 + track.number,
    trackName: track.title,
    artistName: track.artist,
    albumName: track.album,
    duration: TRACK_SECONDS,
    instrumental: false,
    plainLyrics: lines.map(({ text }) => text).join('\n'),
    syncedLyrics: synced,
  };
}

/** Covers of different colours, as files the demo player hands out as file:// addresses. */
export function makeCovers(count = 6) {
  const dir = temporaryDirectory('mirl-bench-covers-');
  const colours = ['#c0504d', '#4f81bd', '#9bbb59', '#8064a2', '#f79646', '#2c4d75', '#d0c040', '#40a0a0'];
  return Array.from({ length: count }, (_, i) => {
    const path = join(dir, `cover-${i}.jpg`);
    const result = run('convert', [
      '-size', '600x600', `gradient:${colours[i % colours.length]}-${colours[(i + 3) % colours.length]}`,
      '-swirl', String(60 + i * 40), '-quality', '85', path,
    ]);
    if (result.status !== 0) throw new Error(`convert failed: ${result.stderr}`);
    return `file://${path}`;
  });
}

/** The n-th track of the rotation: kinds alternate word, line, plain, none; covers rotate. */
export function trackAt(number, covers) {
  const kind = KINDS[number % KINDS.length];
  return {
    number,
    kind,
    id: `/org/mirl/bench/track/${number}`,
    title: `Bench ${kind} ${number}`,
    artist: 'The Bench Band',
    album: 'Measures',
    artUrl: covers[number % covers.length],
  };
}

function gdbus(bus, path, method, ...args) {
  const answer = run('gdbus', [
    'call', '--address', bus.address, '--dest', PLAYER, '--object-path', path, '--method', method, ...args,
  ]);
  if (answer.status !== 0) throw new Error(`${method}: ${answer.stderr}`);
}

const quoted = (text) => `'${text.replaceAll('\\', '\\\\').replaceAll("'", "\\'")}'`;

/** Drives the demo player through its control interface and the MPRIS one. */
export class PlayerControl {
  constructor(bus) {
    this.bus = bus;
  }

  setTrack(track, position = 0) {
    const metadata =
      `{'mpris:trackid': <objectpath ${quoted(track.id)}>, 'xesam:title': <${quoted(track.title)}>, ` +
      `'xesam:artist': <[${quoted(track.artist)}]>, 'xesam:album': <${quoted(track.album)}>, ` +
      `'mpris:length': <int64 ${TRACK_SECONDS * 1_000_000}>, 'mpris:artUrl': <${quoted(track.artUrl)}>}`;
    gdbus(this.bus, '/com/mirl/DemoPlayer', 'com.mirl.DemoPlayer.Control.SetMetadata', metadata);
    this.seek(position);
  }

  seek(seconds) {
    gdbus(this.bus, '/com/mirl/DemoPlayer', 'com.mirl.DemoPlayer.Control.SetPosition', String(Math.round(seconds * 1e6)));
  }

  setPlaying(playing) {
    gdbus(this.bus, '/com/mirl/DemoPlayer', 'com.mirl.DemoPlayer.Control.SetStatus', playing ? 'Playing' : 'Paused');
  }
}

/**
 * The display, the bus, the demo player and the lyric fakes. `services.show(track)` makes the
 * fakes answer for that track; call it before the player switches to the track.
 */
export async function startScene() {
  const desktop = await startDesktop();
  const bus = await startSessionBus();
  const services = await startLyricServices();
  onStop(() => services.close());
  const covers = makeCovers();
  const first = trackAt(0, covers);
  await startDemoPlayer(bus, [
    '--title', first.title, '--artist', first.artist, '--album', first.album, '--length', String(TRACK_SECONDS),
    '--position', '0', '--status', 'Playing', '--track-id', first.id, '--art-url', first.artUrl,
  ]);
  const player = new PlayerControl(bus);
  const show = (track) => {
    const record = lyricRecord(track.kind, track);
    services.answers.lrclibExact = record;
    services.answers.lrclibSearch = record === null ? [] : [record];
  };
  show(first);
  return { desktop, bus, services, covers, player, show, first };
}

/** Starts a program with its own data folders on the scene's display and bus. */
function startProgram(scene, binary, args, extra) {
  const env = appEnvironment({
    desktop: scene.desktop,
    bus: scene.bus,
    dataHome: temporaryDirectory('mirl-bench-data-'),
    extra,
  });
  // MIRL_BENCH_CPUS (say "0,1") keeps the program on those cores, as on a two-core machine.
  const cpus = process.env.MIRL_BENCH_CPUS;
  const [command, argv] = cpus ? ['taskset', ['-c', cpus, binary, ...args]] : [binary, args];
  const child = spawn(command, argv, { env, stdio: ['ignore', 'ignore', 'inherit'] });
  onStop(() => stopTree(child));
  return child;
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

/**
 * Stops a program and waits for WebKit's processes under it too, which outlive it by a moment
 * and would otherwise still write into its data folder while that is removed.
 */
async function stopTree(child) {
  const descendants = child.exitCode === null ? processTree(child.pid).slice(1) : [];
  await stopProcess(child);
  for (let i = 0; i < 50 && descendants.some(alive); i += 1) await sleep(100);
  for (const pid of descendants.filter(alive)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // gone meanwhile
    }
  }
}

// Each start gets empty data folders; a `cacheHome` given instead keeps the caches (Mesa's
// compiled shaders among them) from one start of a program to the next, as a user's do.
const cacheFolder = (cacheHome) => (cacheHome === undefined ? {} : { XDG_CACHE_HOME: cacheHome });

/**
 * The real app, started directly (no WebDriver). With `inspect`, WebKit's remote inspector
 * listens on a free port (returned as `inspectorPort`), which only benchmarks ask for; with
 * `cacheHome` its caches outlive the start.
 */
export async function startMirl(scene, { inspect = false, cacheHome } = {}) {
  const extra = { ...scene.services.environment(), ...cacheFolder(cacheHome) };
  let inspectorPort;
  if (inspect) {
    inspectorPort = await freePort();
    extra.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${inspectorPort}`;
  }
  const child = startProgram(scene, process.env.MIRL_BINARY, [], extra);
  return { child, inspectorPort };
}

/**
 * The baseline: a bare WebKitGTK window showing an empty page, running an empty frame loop
 * (`animate`), or clearing a window-sized WebGL canvas on every frame (`webgl`); with `sandbox`
 * its page runs in WebKit's sandbox, as Mirl's does.
 */
export async function startBareWindow(
  scene,
  { animate = false, webgl = false, sandbox = false, inspect = false, cacheHome } = {},
) {
  const extra = cacheFolder(cacheHome);
  let inspectorPort;
  if (inspect) {
    inspectorPort = await freePort();
    extra.WEBKIT_INSPECTOR_HTTP_SERVER = `127.0.0.1:${inspectorPort}`;
  }
  const mode = [...(webgl ? ['--webgl'] : animate ? ['--animate'] : []), ...(sandbox ? ['--sandbox'] : [])];
  const child = startProgram(scene, process.env.MIRL_BARE_WINDOW, mode, extra);
  return { child, inspectorPort };
}

/** Waits until a window with exactly this title is visible on the scene's display. */
export async function waitForWindow(scene, title) {
  for (let i = 0; i < 600; i += 1) {
    const found = run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], scene.desktop.env);
    if (found.stdout.trim() !== '') return found.stdout.trim().split('\n')[0];
    await sleep(100);
  }
  throw new Error(`no window "${title}" appeared`);
}

/** Stops one started program now, rather than at the end of the run. */
export async function stopNow(child) {
  await stopTree(child);
}

/** Polls a page expression (through the inspector) until it is truthy. */
export async function waitForPage(inspector, expression, what, attempts = 600) {
  let last;
  for (let i = 0; i < attempts; i += 1) {
    last = await inspector.evaluate(expression).catch((error) => error.message);
    if (last === true) return;
    await sleep(100);
  }
  throw new Error(`gave up waiting for ${what} (last: ${last})`);
}
