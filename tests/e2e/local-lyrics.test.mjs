// The lyrics the user keeps in their own files, through the real window's bridge: the host finds
// the track where the player itself says it lies (xesam:url), never where the page says.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  demoPlayerBinary,
  run,
  startApp,
  startDemoPlayer,
  startDesktop,
  startSessionBus,
  stopAll,
  temporaryDirectory,
} from './harness.mjs';

let desktop;

before(async () => {
  desktop = await startDesktop();
});

after(stopAll);

// Two seconds of silence, a real FLAC file.
function silentTrack(path) {
  const made = run('sox', ['-n', '-r', '44100', '-c', '1', path, 'trim', '0', '2']);
  if (made.status !== 0) throw new Error(`sox failed: ${made.stderr}`);
}

describe('local lyrics', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  test('a sidecar beside the playing file, the lyric folder for a player without a file, and the refusals', async () => {
    const root = temporaryDirectory('mirl-e2e-local-');
    const music = join(root, 'My Music');
    const home = join(root, 'home');
    mkdirSync(music);
    mkdirSync(join(home, '.lyrics'), { recursive: true });
    const track = join(music, 'Song One.flac');
    silentTrack(track);
    const sidecar = '[00:01.00]Beside the track\n[00:02.00]Second line\n';
    writeFileSync(join(music, 'Song One.lrc'), sidecar);
    const folder = '[00:01.00]From the lyric folder\n';
    writeFileSync(join(home, '.lyrics', 'Radio Band - Live Stream.lrc'), folder);
    // A file the page might like to read: no call can name it.
    writeFileSync(join(root, 'secret.lrc'), '[00:01.00]secret\n');

    const bus = await startSessionBus();
    // pathToFileURL writes the blank as %20, as players do.
    await startDemoPlayer(bus, [
      '--title', 'Song One', '--artist', 'Artist', '--url', pathToFileURL(track).href,
    ]);
    await startDemoPlayer(bus, ['--name', 'stream', '--title', 'Live Stream', '--artist', 'Radio Band']);
    await startDemoPlayer(bus, [
      '--name', 'outside', '--title', 'Song One', '--artist', 'Artist',
      '--url', `${pathToFileURL(music).href}/../secret.flac`,
    ]);
    const app = await startApp({
      desktop, bus, dataHome: temporaryDirectory('mirl-e2e-'), extra: { HOME: home },
    });

    const cases = [
      [{ id: 'demo' }, { value: { origin: 'sidecar', name: 'Song One.lrc', format: 'lrc', text: sidecar } }],
      // Keys the page adds never point the host anywhere.
      [
        { id: 'demo', url: pathToFileURL(join(root, 'secret.flac')).href, path: join(root, 'secret.lrc') },
        { value: { origin: 'sidecar', name: 'Song One.lrc', format: 'lrc', text: sidecar } },
      ],
      [{ id: 'stream' }, { value: { origin: 'folder', name: 'Radio Band - Live Stream.lrc', format: 'lrc', text: folder } }],
      // A URL that climbs out of its folder names no track, and the folder holds nothing for it.
      [{ id: 'outside' }, { value: null }],
      [{ id: 'gone' }, { error: 'This player is no longer available.', errorType: 'string' }],
      [
        { id: 7 },
        { error: 'invalid args `id` for command `local_lyrics`: expected a string, found number', errorType: 'string' },
      ],
      [
        {},
        { error: 'invalid args `id` for command `local_lyrics`: command local_lyrics missing required key id', errorType: 'string' },
      ],
    ];
    for (const [args, expected] of cases) {
      assert.deepEqual(await app.invoke('local_lyrics', args), expected, JSON.stringify(args));
    }

    // The session record the page polls still has exactly its eight keys: the URL stays in the host.
    const sessions = await app.invoke('media_sessions', {});
    assert.deepEqual(
      sessions.value.map((session) => Object.keys(session)),
      Array(3).fill(['id', 'title', 'artist', 'album', 'playing', 'position', 'duration', 'rate']),
    );
    await app.stop();
  });
});
