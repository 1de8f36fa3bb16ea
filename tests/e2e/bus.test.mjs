// The session bus as the app meets it: frozen from the start, or restarted and frozen under it, so
// the window must still appear and commands must answer within their deadline and say so; and
// shared, so a second start hands over to the first instance instead of opening another window.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  appBinary,
  appEnvironment,
  captureWindow,
  findWindow,
  onStop,
  processAlive,
  run,
  startApp,
  startDemoPlayer,
  startDesktop,
  startFollowingApp,
  stopAll,
  temporaryDirectory,
  text,
  waitFor,
} from './harness.mjs';

const screenshots = join(import.meta.dirname, '..', '..', 'out', 'e2e');

// Every window titled "Mirl" that is on screen.
function visibleWindows(desktop) {
  return run('xdotool', ['search', '--onlyvisible', '--name', '^Mirl$'], desktop.env)
    .stdout.split('\n')
    .filter(Boolean);
}

describe('the session bus', () => {
  let desktop;
  before(async () => {
    mkdirSync(screenshots, { recursive: true });
    desktop = await startDesktop();
  });
  after(stopAll);

  // A daemon at an address of the test's choosing, so another can take its place.
  async function startDaemonAt(address) {
    const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--nopidfile', `--address=${address}`, '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const exited = new Promise((resolve) => daemon.once('exit', resolve));
    const stop = async () => {
      if (!processAlive(daemon.pid)) return;
      daemon.kill('SIGCONT');
      daemon.kill('SIGTERM');
      await exited;
    };
    onStop(stop);
    for await (const chunk of daemon.stdout) if (chunk.toString().includes('\n')) break;
    return { address, pid: daemon.pid, stop };
  }

  test('restarted and frozen under the app: the window answers with the bridge error, and follows the bus once it wakes', async (t) => {
    const address = `unix:path=${join(temporaryDirectory('mirl-bus-'), 'bus')}`;
    const first = await startDaemonAt(address);
    await startDemoPlayer(first);
    const app = await startApp({ desktop, bus: first, dataHome: temporaryDirectory('mirl-e2e-'), outliveBus: true });
    t.after(() => app.stop());
    await waitFor(async () => (await text(app, '#bridge-status'))?.includes(' 1 player(s) found'), 'the first poll');

    // The bus restarts at the same address, but the new daemon is stopped: it takes connections
    // into its socket's backlog and never answers.
    await first.stop();
    const second = await startDaemonAt(address);
    process.kill(second.pid, 'SIGSTOP');
    // A poll may first meet the old connection closing; then every poll meets the deadline.
    const deadline = 'Bridge error: The session bus did not answer within 2 s (0x00000018)';
    const closing = 'Bridge error: The connection is closed (0x00000012)';
    const errors = new Set();
    await waitFor(async () => {
      const status = await text(app, '#bridge-status');
      if (status?.startsWith('Bridge error')) errors.add(status);
      return status === deadline;
    }, 'the bridge error of the deadline');
    for (const error of errors) assert.ok([closing, deadline].includes(error), error);
    await app.screenshot(join(screenshots, 'bus-frozen.png'));
    assert.ok(findWindow(desktop), 'the window is gone');

    process.kill(second.pid, 'SIGCONT');
    await startDemoPlayer(second);
    await waitFor(
      async () => (await text(app, '#bridge-status'))?.includes(' 1 player(s) found'),
      'the demo player once the bus wakes',
    );
    await app.stop();
  });

  // GTK and WebKit ask the bus synchronously while the window is made (GTK's accessibility bridge,
  // its file-transfer portal, WebKit's accessibility bus), some with no time limit; the app keeps
  // them off a bus that did not answer at start, and its own media connections on it.
  test('frozen before the app starts: the window appears with the bridge error, and follows the bus once it wakes', async (t) => {
    // A daemon stopped before the app starts takes each connection into its socket's backlog and
    // never answers.
    const address = `unix:path=${join(temporaryDirectory('mirl-bus-'), 'bus')}`;
    const bus = await startDaemonAt(address);
    process.kill(bus.pid, 'SIGSTOP');
    // The bus stays frozen until the case wakes it, so a window that waited for it never shows.
    const starting = startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-') });
    starting.catch(() => {}); // its failure is awaited below, once the window has shown
    await waitFor(() => findWindow(desktop), 'the window while the bus is frozen');
    const app = await starting;
    t.after(() => app.stop());
    const deadline = 'Bridge error: The session bus did not answer within 2 s (0x00000018)';
    await waitFor(async () => (await text(app, '#bridge-status')) === deadline, 'the bridge error of the deadline');
    captureWindow(desktop, 'root', join(screenshots, 'bus-frozen-at-start.png'));

    process.kill(bus.pid, 'SIGCONT');
    await startDemoPlayer(bus);
    await waitFor(
      async () => (await text(app, '#bridge-status'))?.includes(' 1 player(s) found'),
      'the demo player once the bus wakes',
    );
    assert.ok(findWindow(desktop), 'the window is gone');
    await app.stop();
  });

  test('a second start presents the first window and ends with status 0', async (t) => {
    const { app, bus } = await startFollowingApp({ desktop });
    t.after(() => app.stop());
    const window = await app.windowId();
    const env = appEnvironment({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-') });

    // Neither the probe nor the help is an instance: each does its own work and ends.
    const probe = spawnSync(appBinary, ['--probe'], { env, encoding: 'utf8', timeout: 60_000 });
    assert.equal(probe.status, 0, probe.stderr);
    assert.equal(probe.stdout, 'Linux media bridge OK; 0 session(s)\n');
    const help = spawnSync(appBinary, ['--help'], { env, encoding: 'utf8', timeout: 60_000 });
    assert.equal(help.status, 0, help.stderr);
    assert.match(help.stdout, /^Mirl: /);

    // Minimised, the first window is off the screen until something presents it. The request is
    // sent again until the window manager, which may not manage the window yet, follows it.
    await waitFor(() => {
      run('xdotool', ['windowminimize', window], desktop.env);
      return visibleWindows(desktop).length === 0;
    }, 'the window minimised');

    const second = spawnSync(appBinary, [], { env, encoding: 'utf8', timeout: 60_000 });
    assert.equal(second.signal, null, 'the second start did not end by itself');
    assert.equal(second.status, 0, second.stderr);
    await waitFor(() => visibleWindows(desktop).join() === window, 'the first window presented');
    assert.ok(app.pid() > 0, 'the first instance ended');
    assert.deepEqual(visibleWindows(desktop), [window]);
    await app.stop();
  });
});
