// Whose rights the page runs with. As an ordinary user WebKit's sandbox holds the page's process in
// a user namespace of its own, as that user, with no capabilities, seccomp and no new privileges.
// As root the sandbox cannot take root's rights away, so the app says so plainly.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chownSync, chmodSync, mkdirSync, readFileSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  appBinary,
  appEnvironment,
  descendants,
  findWindow,
  offlineServices,
  onStop,
  processAlive,
  run,
  startApp,
  startDesktop,
  startFollowingApp,
  startSessionBus,
  stopAll,
  temporaryDirectory,
  text,
  waitFor,
} from './harness.mjs';

const rootNotice =
  "Mirl runs as root, so the page keeps root's rights inside WebKit's sandbox; start Mirl as an ordinary user.";
const nobody = 65534;
const isRoot = process.getuid() === 0;

// The fields of /proc/<pid>/status that tell a process's rights.
function rights(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => new RegExp(`^${name}:\\s*(.*)$`, 'm').exec(status)?.[1];
  return {
    uids: field('Uid').split(/\s+/).map(Number),
    capEff: field('CapEff'),
    noNewPrivs: field('NoNewPrivs'),
    seccomp: field('Seccomp'),
  };
}

// Starts a program as `nobody` when the test runs as root, else as the test's own user.
function spawnAsOrdinaryUser(program, args, options) {
  if (!isRoot) return spawn(program, args, options);
  return spawn('setpriv', [`--reuid=${nobody}`, `--regid=${nobody}`, '--clear-groups', '--', program, ...args], options);
}

// A folder the ordinary user owns, for its home and its runtime files.
function folderOfTheUser(prefix) {
  const folder = temporaryDirectory(prefix);
  if (isRoot) chownSync(folder, nobody, nobody);
  chmodSync(folder, 0o700);
  return folder;
}

// A private session bus of the ordinary user's own: a session bus lets only its owner in.
async function startUsersBus() {
  const daemon = spawnAsOrdinaryUser('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  onStop(() => processAlive(daemon.pid) && daemon.kill('SIGKILL'));
  let address = '';
  for await (const chunk of daemon.stdout) {
    address += chunk.toString();
    if (address.includes('\n')) break;
  }
  return { address: address.trim(), pid: daemon.pid };
}

describe('the page process', () => {
  let desktop;
  before(async () => {
    // Xvfb without an authority file lets every local user in, the ordinary user too.
    desktop = await startDesktop();
  });
  after(stopAll);

  test('run by an ordinary user, is sandboxed: its own user namespace, that user, no capabilities', async (t) => {
    const home = folderOfTheUser('mirl-home-');
    const runtime = folderOfTheUser('mirl-runtime-');
    const bus = await startUsersBus();
    const env = {
      ...appEnvironment({ desktop, bus, dataHome: join(home, 'data'), extra: offlineServices }),
      HOME: home,
      XDG_RUNTIME_DIR: runtime,
      XDG_CONFIG_HOME: join(home, 'config'),
      USER: 'nobody',
      LOGNAME: 'nobody',
    };
    const app = spawnAsOrdinaryUser(appBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    app.stderr.on('data', (chunk) => {
      stderr += chunk.toString();
    });
    const exited = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal })));
    const stop = async () => {
      if (processAlive(app.pid)) app.kill('SIGTERM');
      return exited;
    };
    t.after(stop);
    onStop(stop);

    await waitFor(() => findWindow(desktop), 'the Mirl window');
    const web = await waitFor(
      () => descendants(app.pid).find(({ command }) => command.startsWith('WebKitWebProces')),
      'the web process',
    );
    assert.deepEqual(rights(app.pid).uids, isRoot ? [nobody, nobody, nobody, nobody] : rights(process.pid).uids);
    const page = rights(web.pid);
    assert.deepEqual(page.uids, rights(app.pid).uids);
    assert.equal(page.capEff, '0000000000000000');
    assert.equal(page.noNewPrivs, '1');
    assert.equal(page.seccomp, '2');
    assert.notEqual(readlinkSync(`/proc/${web.pid}/ns/user`), readlinkSync(`/proc/${app.pid}/ns/user`));
    assert.notEqual(readlinkSync(`/proc/${web.pid}/ns/mnt`), readlinkSync(`/proc/${app.pid}/ns/mnt`));
    // Nothing to tell this user: neither root nor a sandbox that could not start.
    assert.equal(stderr.split('\n').filter((line) => line.startsWith('Mirl:')).join('\n'), '');
    assert.deepEqual(await stop(), { code: 0, signal: null });
  });

  test('run as root, says so on standard error, in mirlHost.notice and in the status line', { skip: !isRoot && 'not run as root' }, async (t) => {
    const bus = await startSessionBus();
    const loud = { MIRL_TEST_QUIET_ROOT: '' };

    const env = appEnvironment({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-'), extra: { ...offlineServices, ...loud } });
    const direct = spawn(appBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    direct.stderr.on('data', (chunk) => {
      stderr += chunk.toString();
    });
    const exited = new Promise((resolve) => direct.once('exit', resolve));
    const stop = async () => {
      if (processAlive(direct.pid)) direct.kill('SIGTERM');
      await exited;
    };
    t.after(stop);
    onStop(stop);
    await waitFor(() => findWindow(desktop), 'the Mirl window');
    await waitFor(() => stderr.includes('\n'), 'a line on standard error');
    assert.deepEqual(
      stderr.split('\n').filter((line) => line.includes('root')),
      [`Mirl: ${rootNotice}`],
    );
    await stop();

    const app = await startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-'), extra: loud });
    assert.equal(await app.execute('return window.mirlHost.notice'), rootNotice);
    await waitFor(async () => (await text(app, '#bridge-status'))?.includes('player(s) found'), 'the first poll');
    assert.ok((await text(app, '#status')).endsWith(rootNotice), await text(app, '#status'));
    await app.stop();
  });

  test('the host tells the page its platform', async () => {
    const { app } = await startFollowingApp({ desktop });
    assert.equal(await app.execute('return window.mirlHost.platform'), 'Linux');
    await app.stop();
  });

  test('the host names the installed system faces, and the page drops the others from its stacks', async () => {
    const faces = ['Segoe UI Variable Display', 'Segoe UI Variable Text', 'Segoe UI Variable', 'Segoe UI'];
    const installed = faces.filter((face) => run('fc-list', [`:family=${face}`, 'family']).stdout.trim() !== '');
    const bus = await startSessionBus();
    const app = await startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-') });
    assert.deepEqual(await app.execute('return window.mirlHost.systemFaces'), installed);
    const stack = await app.execute(
      'return getComputedStyle(document.documentElement).getPropertyValue("--font-text")',
    );
    for (const face of ['Segoe UI Variable Text', 'Segoe UI']) {
      assert.equal(stack.includes(`"${face}"`), installed.includes(face), stack);
    }
    await app.stop();
  });
});
