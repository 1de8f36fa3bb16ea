// What must not take the app down: the session bus dying under it, and a page that parses what
// outside services send, which runs in WebKit's sandbox or says plainly that it can't.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, test } from 'node:test';

import {
  appBinary,
  appEnvironment,
  captureWindow,
  colours,
  demoPlayerBinary,
  descendants,
  findWindow,
  onStop,
  processAlive,
  startApp,
  startDesktop,
  startFollowingApp,
  startSessionBus,
  stopAll,
  stopProcess,
  temporaryDirectory,
  text,
  waitFor,
} from './harness.mjs';

const out = join(import.meta.dirname, '..', '..', 'out');
const unsandboxedNotice = "The page runs without WebKit's sandbox:";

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

// The HTTPS fake of the host's tests: /silent/ reads a request and never answers.
async function startHttpsFake() {
  const dir = temporaryDirectory('mirl-https-');
  const script = join(import.meta.dirname, '..', 'fakes', 'https_fake.py');
  const fake = spawn('/usr/bin/python3', [script, '--dir', dir, '--exit-on-stdin-eof'], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  onStop(() => stopProcess(fake));
  for await (const line of createInterface({ input: fake.stdout })) {
    const ready = /^READY (\d+) (\d+) (.+)$/.exec(line);
    if (!ready) continue;
    const [, https, plain, caFile] = ready;
    return {
      caFile,
      address: (path) => `https://127.0.0.1:${https}${path}`,
      // The control endpoints answer on the plain port too.
      stats: () => fetch(`http://127.0.0.1:${plain}/_control/stats`).then((answer) => answer.json()),
    };
  }
  throw new Error('the HTTPS fake did not start');
}

describe('robustness', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  let desktop;

  before(async () => {
    desktop = await startDesktop();
  });

  after(stopAll);

  test('a dying session bus leaves the app running, and the page says the bridge failed', async () => {
    const { app, bus } = await startFollowingApp({
      desktop,
      players: [['--name', 'first', '--title', 'One'], ['--name', 'second', '--title', 'Two']],
      outliveBus: true,
    });
    await waitFor(async () => (await text(app, '#bridge-status'))?.includes('2 player(s) found'), 'both players');
    const pid = app.pid();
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

  test('a thousand artwork calls to a silent server leave media_sessions answered, four fetches at a time', async () => {
    const server = await startHttpsFake();
    const { app } = await startFollowingApp({
      desktop,
      players: [
        [
          '--title', 'Song', '--artist', 'Artist', '--album', 'Album',
          '--art-url', server.address('/silent/cover.jpg'),
        ],
      ],
      extra: { MIRL_TEST_CA_FILE: server.caFile },
    });
    const track = { id: 'demo', title: 'Song', artist: 'Artist', album: 'Album' };

    await app.execute(
      `for (let call = 0; call < 1000; call += 1) window.mirlHost.invoke('media_artwork', arguments[0]).catch(() => {});`,
      track,
    );
    await waitFor(async () => (await server.stats()).in_flight >= 4, 'artwork fetches held by the server');
    const answer = await app.invoke('media_sessions');

    assert.deepEqual(answer.value?.map((session) => session.id), ['demo'], JSON.stringify(answer));
    const seen = await server.stats();
    assert.equal(seen.in_flight, 4, JSON.stringify(seen));
    assert.equal(seen.max_in_flight, 4, JSON.stringify(seen));
    await app.stop();
  });

  test("the page's process runs inside bubblewrap, in a mount namespace of its own", async () => {
    const { app } = await startFollowingApp({ desktop });
    const pid = app.pid();
    assert.ok(pid > 0);

    const tree = descendants(pid);
    const web = tree.find(({ command }) => command.startsWith('WebKitWebProces'));
    assert.ok(web, JSON.stringify(tree));
    const wrappers = tree.filter(({ command }) => command === 'bwrap').map((each) => each.pid);
    assert.ok(
      wrappers.some((wrapper) => descendants(wrapper).some((each) => each.pid === web.pid)),
      `the web process ${web.pid} is not under bubblewrap: ${JSON.stringify(tree)}`,
    );
    assert.notEqual(mountNamespace(web.pid), mountNamespace(pid));
    assert.equal(await app.execute('return window.mirlHost.notice'), '');
    await app.stop();
  });

  // Whether a user's own value is kept is the unit table's; this shows the choice reaches the
  // sandboxed process.
  test('the sandboxed web process starts with the painting threads and malloc arenas the app chose', async () => {
    const { app } = await startFollowingApp({ desktop });
    const web = descendants(app.pid()).find(({ command }) => command.startsWith('WebKitWebProces'));
    assert.ok(web, 'no web process');
    const environment = readFileSync(`/proc/${web.pid}/environ`, 'latin1').split('\0');
    assert.deepEqual(
      environment.filter((entry) => /^(WEBKIT_SKIA_GPU_PAINTING_THREADS|MALLOC_ARENA_MAX)=/.test(entry)).sort(),
      ['MALLOC_ARENA_MAX=2', 'WEBKIT_SKIA_GPU_PAINTING_THREADS=0'],
    );
    await app.stop();
  });

  test('a sandbox that cannot start is said on standard error and in the status line, never a blank window', async (t) => {
    const bus = await startSessionBus();
    const failing = { MIRL_TEST_BUBBLEWRAP: '/bin/false' };

    // Started directly, to read what it writes on standard error.
    const env = appEnvironment({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-'), extra: failing });
    const direct = spawn(appBinary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    const exited = new Promise((resolve) => direct.once('exit', resolve));
    let stderr = '';
    direct.stderr.on('data', (chunk) => {
      stderr += chunk.toString();
    });
    const stop = async () => {
      if (processAlive(direct.pid)) direct.kill('SIGTERM');
      await exited;
    };
    t.after(stop);
    onStop(stop);
    await waitFor(() => findWindow(desktop), 'the Mirl window');
    await waitFor(() => stderr.includes(unsandboxedNotice), 'the notice on standard error');
    const line = stderr.split('\n').find((each) => each.includes(unsandboxedNotice));
    assert.match(line, /^Mirl: The page runs without WebKit's sandbox: bubblewrap cannot make its namespaces here\.$/);
    assert.equal(descendants(direct.pid).filter(({ command }) => command === 'bwrap').length, 0);
    await waitFor(
      () => colours(desktop, photographWindow(desktop, 'robustness-unsandboxed.png')).length > 8,
      'the page drawn in the window',
    );
    await stop();

    // Driven, to read the page: the notice stays in its status line whatever the page writes.
    const app = await startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-'), extra: failing });
    const notice = await app.execute('return window.mirlHost.notice');
    assert.ok(notice.startsWith(unsandboxedNotice), notice);
    await waitFor(async () => (await text(app, '#bridge-status'))?.includes('player(s) found'), 'the first poll');
    assert.ok((await text(app, '#status')).includes(notice), await text(app, '#status'));
    assertShowsThePage(desktop, await app.screenshot(join(out, 'robustness-unsandboxed-page.png')));
    await app.stop();
  });
});
