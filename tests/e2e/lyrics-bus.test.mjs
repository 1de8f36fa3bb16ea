// The current lyric line on the session bus, from the real window: the page reports it with
// lyrics_state, the window exports it as com.mirl.Lyrics1 under its application name, and
// `mirl --follow` prints it for status bars.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { after, before, describe, test } from 'node:test';

import {
  appBinary,
  onStop,
  run,
  startDesktop,
  startFollowingApp,
  stopAll,
  stopProcess,
  waitFor,
} from './harness.mjs';

const NAME = 'com.mirl.desktop';
const PATH = '/com/mirl/Lyrics1';

let desktop;

before(async () => {
  desktop = await startDesktop();
});

after(stopAll);

// A child on the test's bus whose standard output is collected as it comes.
function startCollecting(bus, command, args) {
  const child = spawn(command, args, {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const collected = { child, output: '' };
  child.stdout.on('data', (chunk) => {
    collected.output += chunk.toString();
  });
  onStop(() => stopProcess(child));
  return collected;
}

// The CurrentLine of each PropertiesChanged that dbus-monitor printed, in order; null for a
// signal that did not change it.
function signalledLines(monitorOutput) {
  return monitorOutput
    .split(/^signal /m)
    .filter((block) => block.includes('member=PropertiesChanged'))
    .map((block) => /string "CurrentLine"\s*variant\s+string "([^"]*)"/.exec(block)?.[1] ?? null);
}

const state = (currentLine, changes = {}) => ({
  currentLine,
  nextLine: 'Next up',
  translation: '',
  title: 'Song',
  artist: 'Artist',
  source: 'LOCAL FILE · LINE SYNC',
  playing: true,
  position: 1,
  ...changes,
});

function allProperties(bus) {
  const answer = run('gdbus', [
    'call', '--address', bus.address, '--dest', NAME, '--object-path', PATH,
    '--method', 'org.freedesktop.DBus.Properties.GetAll', 'com.mirl.Lyrics1',
  ]);
  assert.equal(answer.status, 0, answer.stderr);
  return answer.stdout;
}

describe('the lyrics on the session bus', () => {
  test('lyrics_state from the page changes the exported properties, signals only real changes, and --follow prints each line', async () => {
    const { app, bus } = await startFollowingApp({ desktop });

    const introspected = run('gdbus', [
      'introspect', '--address', bus.address, '--dest', NAME, '--object-path', PATH,
    ]);
    assert.equal(introspected.status, 0, introspected.stderr);
    assert.match(introspected.stdout, /interface com\.mirl\.Lyrics1 \{/);
    for (const property of ['s CurrentLine', 's NextLine', 's Translation', 's Title', 's Artist', 's Source', 'b Playing', 'd Position']) {
      assert.ok(introspected.stdout.includes(`readonly ${property} =`), property);
    }

    const follower = startCollecting(bus, appBinary, ['--follow']);
    const monitor = startCollecting(bus, 'dbus-monitor', [
      '--address', bus.address,
      `type='signal',path='${PATH}',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged'`,
    ]);
    // Neither tells when it listens, so lines go out until both have seen one.
    let warmUp = 0;
    await waitFor(async () => {
      warmUp += 1;
      assert.deepEqual(await app.invoke('lyrics_state', state(`warm up ${warmUp}`)), { value: true });
      await new Promise((resolve) => setTimeout(resolve, 100));
      return monitor.output.includes(`warm up ${warmUp}`) && follower.output.includes(`warm up ${warmUp}`);
    }, 'the follower and the monitor to listen', { attempts: 100 });
    const signalsBefore = signalledLines(monitor.output).length;

    // The same state again, and one that moves only the position, signal nothing.
    for (const reported of [
      state('Line B'),
      state('Line B'),
      state('Line B', { position: 30 }),
      state('Line C', { playing: false, position: 2.5 }),
    ]) {
      assert.deepEqual(await app.invoke('lyrics_state', reported), { value: true });
    }
    await waitFor(() => follower.output.includes('Line C\n') && monitor.output.includes('"Line C"'), 'Line C');
    assert.deepEqual(signalledLines(monitor.output).slice(signalsBefore), ['Line B', 'Line C']);
    const properties = allProperties(bus);
    for (const expected of ["'CurrentLine': <'Line C'>", "'NextLine': <'Next up'>", "'Title': <'Song'>",
      "'Source': <'LOCAL FILE · LINE SYNC'>", "'Playing': <false>", "'Position': <2.5>"]) {
      assert.ok(properties.includes(expected), `${expected} in ${properties}`);
    }

    // A report the bridge refuses changes nothing.
    assert.deepEqual(await app.invoke('lyrics_state', state('Line D', { position: -1 })), {
      error: 'invalid args `position` for command `lyrics_state`: expected a finite number of seconds, 0 or more, found -1',
      errorType: 'string',
    });
    assert.deepEqual(await app.invoke('lyrics_state', { currentLine: 'Line D' }), {
      error: 'invalid args `nextLine` for command `lyrics_state`: command lyrics_state missing required key nextLine',
      errorType: 'string',
    });
    assert.ok(allProperties(bus).includes("'CurrentLine': <'Line C'>"));

    const printed = follower.output.split('\n');
    assert.deepEqual(printed.slice(printed.indexOf(`warm up ${warmUp}`) + 1), ['Line B', 'Line C', '']);

    // The window goes: the follower empties its line and goes on, and ends with 0 on SIGTERM.
    await app.stop();
    await waitFor(() => follower.output.endsWith('Line C\n\n'), 'the empty line once the window is gone');
    const exited = once(follower.child, 'exit');
    follower.child.kill('SIGTERM');
    assert.deepEqual(await exited, [0, null]);
  });
});
