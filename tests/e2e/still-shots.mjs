// Photographs the real window in three still states — idle, line sync and word sync — with
// reduced motion on and the player paused at one position, so two builds can be compared pixel
// for pixel. Not a test: run it with MIRL_BINARY and MIRL_DEMO_PLAYER set, and an output folder.
//
//   node tests/e2e/still-shots.mjs out/still/before
//   compare -metric AE out/still/before/line.png out/still/after/line.png null:
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import {
  demoSong,
  onStop,
  startApp,
  startDemoPlayer,
  startDesktop,
  startSessionBus,
  stopAll,
  temporaryDirectory,
  text,
  waitFor,
} from './harness.mjs';
import { startLyricServices } from '../fakes/lyric-services.mjs';

const PAUSED_SONG = demoSong({ position: 65, status: 'Paused', trackId: '/org/mirl/track/1' });
const LINES = [
  [5, 'Near the start'],
  [60, 'In the middle'],
  [120, 'Toward the end'],
];
const stamp = (seconds) =>
  `[${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}.00]`;
const LRC = LINES.map(([seconds, text]) => `${stamp(seconds)}${text}`).join('\n');
const WORD_TTML =
  '<?xml version="1.0" encoding="UTF-8"?><tt xmlns="http://www.w3.org/ns/ttml"><body dur="180s"><div>' +
  LINES.map(
    ([start, text]) =>
      `<p begin="${start}s" end="${start + 8}s">` +
      text
        .split(' ')
        .map((word, i) => `<span begin="${start + 2 * i}s" end="${start + 2 * i + 2}s">${word}</span>`)
        .join(' ') +
      '</p>',
  ).join('') +
  '</div></body></tt>';
const RECORD = {
  id: 501,
  trackName: 'Song',
  artistName: 'Artist',
  albumName: 'Album',
  duration: 180,
  instrumental: false,
  plainLyrics: LINES.map(([, text]) => text).join('\n'),
  syncedLyrics: LRC,
};

async function stillApp(desktop, bus, services) {
  const app = await startApp({
    desktop,
    bus,
    dataHome: temporaryDirectory('mirl-still-'),
    extra: services ? services.environment() : {},
  });
  await app.execute('localStorage.setItem("mirl-reduced-motion", "true"); location.reload();');
  await waitFor(() => app.execute('return document.readyState === "complete" && !!window.mirlHost'), 'the reload');
  return app;
}

async function shoot(folder, name, state) {
  const desktop = await startDesktop();
  const bus = await startSessionBus();
  let services;
  if (state) {
    await startDemoPlayer(bus, PAUSED_SONG);
    services = await startLyricServices();
    onStop(() => services.close());
    state(services.answers);
  }
  const app = await stillApp(desktop, bus, services);
  const label = { idle: null, line: 'LRCLIB \u00b7 LINE SYNC', word: 'AMLL TTML \u00b7 WORD TIMINGS' }[name];
  if (label) await waitFor(async () => (await text(app, '#sync-label')) === label, label);
  else await waitFor(async () => (await text(app, '#track-title'))?.length > 0, 'the idle title');
  // Fonts, artwork fallbacks and the lyric view's settling transitions all come to rest.
  await new Promise((resolve) => setTimeout(resolve, 4000));
  await app.screenshot(join(folder, `${name}.png`));
  await stopAll();
}

const folder = process.argv[2];
if (!folder) throw new Error('usage: still-shots.mjs OUTPUT_FOLDER');
mkdirSync(folder, { recursive: true });
await shoot(folder, 'idle', null);
await shoot(folder, 'line', (answers) => {
  answers.lrclibExact = RECORD;
  answers.lrclibSearch = [RECORD];
});
await shoot(folder, 'word', (answers) => {
  answers.amllIndex = [
    { metadata: [['musicName', ['Song']], ['artists', ['Artist']]], rawLyricFile: 'song-artist.ttml' },
  ];
  answers.amllFiles['song-artist.ttml'] = WORD_TTML;
});
process.exit(0);
