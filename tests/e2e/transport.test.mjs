// Transport control and artwork files end to end: the page drives demo players through the real
// app, and the players themselves tell what reached them.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  demoPlayerBinary,
  run,
  startApp,
  startDemoPlayer,
  startDesktop,
  startFollowingApp,
  startSessionBus,
  stopAll,
  temporaryDirectory,
  text,
} from './harness.mjs';

const pixel =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

// One D-Bus method call to a demo player; answers gdbus's text of the reply.
function callPlayer(bus, name, path, method, ...args) {
  const answer = run('gdbus', [
    'call', '--address', bus.address,
    '--dest', `org.mpris.MediaPlayer2.${name}`,
    '--object-path', path,
    '--method', method, ...args,
  ]);
  if (answer.status !== 0) throw new Error(`gdbus ${method}: ${answer.stderr}`);
  return answer.stdout.trim();
}

// The player methods the demo player has received, oldest first.
function receivedCalls(bus, name) {
  const reply = callPlayer(bus, name, '/com/mirl/DemoPlayer', 'com.mirl.DemoPlayer.Control.GetCalls');
  return [...reply.matchAll(/'([^']*)'/g)].map((match) => match[1]);
}

function playbackStatus(bus, name) {
  const reply = callPlayer(
    bus, name, '/org/mpris/MediaPlayer2', 'org.freedesktop.DBus.Properties.Get',
    'org.mpris.MediaPlayer2.Player', 'PlaybackStatus',
  );
  return /'(\w+)'/.exec(reply)?.[1];
}

// A real JPEG, padded after its end marker (which decoders ignore) to exactly `size` bytes.
function jpegFile(desktop, path, size) {
  const made = run('convert', ['-size', '8x8', 'xc:red', `jpg:${path}`], desktop.env);
  if (made.status !== 0) throw new Error(`convert failed: ${made.stderr}`);
  const picture = readFileSync(path);
  assert.ok(picture.length < size && picture[0] === 0xff && picture[1] === 0xd8);
  const padded = Buffer.alloc(size);
  picture.copy(padded);
  writeFileSync(path, padded);
  return padded;
}

let desktop;

before(async () => {
  desktop = await startDesktop();
});

after(stopAll);

describe('with demo players', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  test('a toggle sent from the page pauses and resumes the player, and the next poll shows it', async () => {
    const { app, bus } = await startFollowingApp({
      desktop,
      players: [['--title', 'Night Drive', '--status', 'Playing']],
    });
    // No click: the page calls the host itself, then polls at once. The control answer comes
    // only after the player has answered, so that very poll must already see the change.
    const toggleThenPoll = () =>
      app.executeAsync(`
        const fail = (error) => done({ error: String(error) });
        mirlHost.invoke('media_control', { id: 'demo', action: 'toggle' }).then((accepted) =>
          mirlHost.invoke('media_sessions').then(
            (sessions) => done({ accepted, playing: sessions.map((s) => [s.id, s.playing]) }),
            fail),
          fail);`);

    assert.deepEqual(await toggleThenPoll(), { accepted: true, playing: [['demo', false]] });
    assert.equal(playbackStatus(bus, 'demo'), 'Paused');
    assert.deepEqual(await toggleThenPoll(), { accepted: true, playing: [['demo', true]] });
    assert.equal(playbackStatus(bus, 'demo'), 'Playing');
    assert.deepEqual(receivedCalls(bus, 'demo'), ['PlayPause', 'PlayPause']);
    await app.stop();
  });

  test('previous and next reach the player; a wrong action or a gone player rejects', async () => {
    const { app, bus } = await startFollowingApp({ desktop, players: [['--title', 'Night Drive']] });
    const cases = [
      [{ id: 'demo', action: 'next' }, { value: true }],
      [{ id: 'demo', action: 'previous' }, { value: true }],
      [{ id: 'demo', action: 'Toggle' }, { error: 'Unsupported media action', errorType: 'string' }],
      [{ id: 'demo', action: '' }, { error: 'Unsupported media action', errorType: 'string' }],
      [
        { id: 'gone', action: 'toggle' },
        { error: 'This player is no longer available.', errorType: 'string' },
      ],
      // The player is looked up before the action is read.
      [
        { id: 'gone', action: 'Toggle' },
        { error: 'This player is no longer available.', errorType: 'string' },
      ],
      [
        { id: 'Demo', action: 'next' },
        { error: 'This player is no longer available.', errorType: 'string' },
      ],
    ];
    for (const [args, expected] of cases) {
      assert.deepEqual(await app.invoke('media_control', args), expected, JSON.stringify(args));
    }
    // The rejected calls sent the player nothing.
    assert.deepEqual(receivedCalls(bus, 'demo'), ['Next', 'Previous']);
    await app.stop();
  });

  test('a slow player holds up neither the window nor other players, and calls to one player keep their order', async () => {
    const bus = await startSessionBus();
    await startDemoPlayer(bus, [
      '--name', 'fast', '--title', 'Quick', '--artist', 'Runner', '--album', 'Track',
      '--art-url', `data:image/png;base64,${pixel}`,
    ]);
    // Slow, yet within the snapshot's 2 s for one player, so the poll still lists it; and two
    // control calls of two steps each end within the 5 s their deadlines give them.
    await startDemoPlayer(bus, ['--name', 'slow', '--title', 'Drag', '--delay-ms', '1000']);
    const app = await startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-') });
    const fast = { id: 'fast', title: 'Quick', artist: 'Runner', album: 'Track' };

    // Each answer notes how many frames the page had drawn since the first call went out.
    // The slow toggle waits for two of the player's answers (its properties, then PlayPause),
    // the slow next for those and two more, the poll for one, and the fast player's calls for
    // none of the slow player's.
    const outcome = await app.executeAsync(`
      const answers = [];
      let frames = 0;
      let counting = true;
      const tick = () => {
        frames += 1;
        if (counting) requestAnimationFrame(tick);
      };
      const note = (name, call) => call.then(
        (value) => answers.push({ name, frames, value: JSON.stringify(value) }),
        (error) => answers.push({ name, frames, error: String(error) }));
      requestAnimationFrame(() => {
        frames = 0;
        requestAnimationFrame(tick);
        Promise.all([
          note('slow toggle', mirlHost.invoke('media_control', { id: 'slow', action: 'toggle' })),
          note('fast next', mirlHost.invoke('media_control', { id: 'fast', action: 'next' })),
          note('slow next', mirlHost.invoke('media_control', { id: 'slow', action: 'next' })),
          note('fast artwork', mirlHost.invoke('media_artwork', arguments[0])),
          note('poll', mirlHost.invoke('media_sessions')),
        ]).then(() => {
          counting = false;
          done(answers);
        });
      });`, fast);

    const names = outcome.map(({ name }) => name);
    // Nothing of the fast player's waits for the slow one: its control call, sent after the slow
    // toggle, and its artwork come back first, in either order. The poll waits for one slow
    // answer; the slow player's own calls come back in the order they were sent.
    assert.deepEqual(names.slice(0, 2).sort(), ['fast artwork', 'fast next'], JSON.stringify(outcome));
    assert.deepEqual(names.slice(2), ['poll', 'slow toggle', 'slow next'], JSON.stringify(outcome));
    const answer = Object.fromEntries(outcome.map(({ name, value, error }) => [name, value ?? error]));
    assert.equal(answer['fast artwork'], JSON.stringify(`data:image/png;base64,${pixel}`));
    assert.equal(answer['slow toggle'], 'true');
    assert.equal(answer['fast next'], 'true');
    assert.equal(answer['slow next'], 'true');
    assert.deepEqual(JSON.parse(answer.poll).map((s) => s.id).sort(), ['fast', 'slow']);

    // A window whose event thread sat in the player's call would draw nothing meanwhile; a
    // live one draws every refresh. The count only has to show that frames kept coming.
    const toggle = outcome.find((a) => a.name === 'slow toggle');
    assert.ok(toggle.frames >= 20, `only ${toggle.frames} frames while the toggle was pending`);

    assert.deepEqual(receivedCalls(bus, 'slow'), ['PlayPause', 'Next']);
    assert.deepEqual(receivedCalls(bus, 'fast'), ['Next']);
    assert.equal(playbackStatus(bus, 'slow'), 'Paused');
    await app.stop();
  });

  test('a healthy player is toggled while three calls wait for a hung one, which all end in the time-out', async () => {
    const bus = await startSessionBus();
    await startDemoPlayer(bus, ['--name', 'healthy', '--title', 'Fine']);
    // Far past every deadline: for this case, a player that never answers.
    await startDemoPlayer(bus, ['--name', 'hung', '--title', 'Stuck', '--delay-ms', '60000']);
    const app = await startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-') });

    const outcome = await app.executeAsync(`
      const answers = [];
      const note = (name, call) => call.then(
        (value) => answers.push({ name, value: JSON.stringify(value) }),
        (error) => answers.push({ name, error: String(error) }));
      const hung = [1, 2, 3].map((n) =>
        note('hung ' + n, mirlHost.invoke('media_control', { id: 'hung', action: 'toggle' })));
      const healthy = note('healthy', mirlHost.invoke('media_control', { id: 'healthy', action: 'toggle' }));
      Promise.all([...hung, healthy]).then(() => done(answers));`);

    assert.deepEqual(
      outcome.map(({ name }) => name),
      // The healthy player's toggle, sent last, is not queued behind the hung player's calls.
      ['healthy', 'hung 1', 'hung 2', 'hung 3'],
      JSON.stringify(outcome),
    );
    assert.equal(outcome[0].value, 'true');
    // The first call waits out its 5 s; the other two, sent with it, are out of time by their
    // turn and are answered without a call to the player.
    for (const answer of outcome.slice(1)) assert.equal(answer.error, 'Timeout was reached (0x00000018)');
    assert.deepEqual(receivedCalls(bus, 'healthy'), ['PlayPause']);
    await app.stop();
  });

  test('an artwork file of 2,000,000 bytes is returned, one byte more gives null', async () => {
    const dataHome = temporaryDirectory('mirl-e2e-');
    const rows = [
      { name: 'limit', size: 2_000_000, returned: true },
      { name: 'over', size: 2_000_001, returned: false },
    ];
    const bus = await startSessionBus();
    for (const row of rows) {
      row.bytes = jpegFile(desktop, join(dataHome, `${row.name}.jpg`), row.size);
      await startDemoPlayer(bus, [
        '--name', row.name, '--title', `Cover ${row.name}`, '--artist', 'Painter', '--album', 'Gallery',
        '--art-url', pathToFileURL(join(dataHome, `${row.name}.jpg`)).href,
      ]);
    }
    const app = await startApp({ desktop, bus, dataHome });
    const { value: sessions } = await app.invoke('media_sessions');
    for (const row of rows) {
      const session = sessions.find((s) => s.id === row.name);
      assert.ok(session, JSON.stringify(sessions));
      const { value } = await app.invoke('media_artwork', session);
      if (row.returned) {
        assert.equal(typeof value, 'string', row.name);
        // Compared whole: a cut-off read or a wrong padding both show here.
        assert.ok(value === `data:image/jpeg;base64,${row.bytes.toString('base64')}`, row.name);
      } else {
        assert.equal(value, null, row.name);
      }
    }
    await app.stop();
  });
});
