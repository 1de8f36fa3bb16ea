// What must not take the app down: the session bus dying under it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  appBinary,
  appEnvironment,
  captureWindow,
  colours,
  demoPlayerBinary,
  findWindow,
  onStop,
  processAlive,
  run,
  startApp,
  startDemoPlayer,
  startDesktop,
  startSessionBus,
  stopAll,
  temporaryDirectory,
  waitFor,
} from './harness.mjs';

const out = join(import.meta.dirname, '..', '..', 'out');
const unsandboxedNotice = "The page runs without WebKit's sandbox:";

function text(app, selector) {
  return app.execute('return document.querySelector(arguments[0])?.textContent ?? null', selector);
}

function windowPid(desktop) {
  const window = findWindow(desktop);
  return window ? Number(run('xdotool', ['getwindowpid', window], desktop.env).stdout) : 0;
}

// Every process under `root`, as {pid, command} with the program's short name.
function descendants(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      // "pid (comm) state ppid ...": the command may hold blanks and parentheses.
      const close = stat.lastIndexOf(')');
      const command = stat.slice(stat.indexOf('(') + 1, close);
      const parent = Number(stat.slice(close + 2).split(' ')[1]);
      parents.set(Number(entry), { parent, command });
    } catch {
      // gone meanwhile
    }
  }
  const found = [];
  for (const [pid, { command }] of parents) {
    for (let up = parents.get(pid)?.parent; up; up = parents.get(up)?.parent) {
      if (up === root) {
        found.push({ pid, command });
        break;
      }
    }
  }
  return found;
}

function mountNamespace(pid) {
  return readlinkSync(`/proc/${pid}/ns/mnt`);
}

// A picture that is more than one flat colour: the page is drawn in it.
function assertShowsThePage(desktop, image) {
  const shades = colours(desktop, image);
  assert.ok(shades.length > 8, `only ${shades.length} colours in ${image}`);
}

// The window on screen, photographed from the X server.
function photographWindow(desktop, name) {
  const window = findWindow(desktop);
  assert.ok(window, 'the Mirl window is on screen');
  mkdirSync(out, { recursive: true });
  return captureWindow(desktop, window, join(out, name));
}

describe('robustness', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  let desktop;

  before(async () => {
    desktop = await startDesktop();
  });

  after(stopAll);

  test('a dying session bus leaves the app running, and the page says the bridge failed', async () => {
    const bus = await startSessionBus();
    await startDemoPlayer(bus, ['--name', 'first', '--title', 'One']);
    await startDemoPlayer(bus, ['--name', 'second', '--title', 'Two']);
    const app = await startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-'), outliveBus: true });
    await waitFor(async () => (await text(app, '#bridge-status'))?.includes('2 player(s) found'), 'both players');
    const pid = windowPid(desktop);
    assert.ok(pid > 0);

    process.kill(bus.pid, 'SIGKILL');

    await waitFor(
      async () => (await text(app, '#bridge-status'))?.startsWith('Bridge error: '),
      'the bridge error on the page',
    );
    const answer = await app.invoke('media_sessions');
    assert.equal(answer.errorType, 'string', JSON.stringify(answer));
    assert.notEqual(answer.error, '');
    assert.ok(processAlive(pid), 'the app is still running');
    assert.ok(findWindow(desktop), 'the Mirl window is on screen');
    mkdirSync(out, { recursive: true });
    assertShowsThePage(desktop, await app.screenshot(join(out, 'robustness-bus-gone.png')));
    app.driver.kill('SIGKILL');
    await app.stop();
  });
});
