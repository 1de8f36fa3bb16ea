// The real app end to end: its window, its documents and policy, and the command bridge.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { once } from 'node:events';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  appBinary,
  appEnvironment,
  appsOf,
  captureWindow,
  colours,
  demoPlayerBinary,
  findWindow,
  frameExtents,
  freePort,
  onStop,
  run,
  startApp,
  startDemoPlayer,
  startDesktop,
  startFollowingApp,
  startMpv,
  startSessionBus,
  stopAll,
  stopProcess,
  temporaryDirectory,
  text,
  waitFor,
  windowSize,
  windowStates,
} from './harness.mjs';

const background = '#101112';
const sessionKeys = ['id', 'title', 'artist', 'album', 'playing', 'position', 'duration', 'rate'];
const defaultServices = {
  lrclib: 'https://lrclib.net',
  amllTtmlDb: 'https://raw.githubusercontent.com/amll-dev/amll-ttml-db/main/',
  liriqo: 'https://api.liriqo.com',
};

function policyWith(lrclibOrigin) {
  return (
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; " +
    `connect-src ipc: mirl://ipc ${lrclibOrigin} https://raw.githubusercontent.com ` +
    "https://api.liriqo.com; img-src 'self' data:; object-src 'none'"
  );
}

// A tiny HTTP service that any page may read, counting the requests it got.
async function startService() {
  const service = { requests: 0 };
  const server = createServer((request, response) => {
    service.requests += 1;
    response.writeHead(200, { 'access-control-allow-origin': '*', 'content-type': 'text/plain' });
    response.end('lyrics here');
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  service.origin = `http://127.0.0.1:${server.address().port}`;
  service.close = () => new Promise((resolve) => server.close(resolve));
  return service;
}

let desktop;
let emptyBus;

before(async () => {
  desktop = await startDesktop();
  emptyBus = await startSessionBus();
});

after(stopAll);

test('without a display it says so on stderr and ends with a failure', () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = run(appBinary, [], env);
  assert.notEqual(result.status, 0);
  assert.match(result.stderr, /^Could not start Mirl: \S/);
});

test('without the test variable, WebDriver cannot take the app over', async () => {
  const port = await freePort();
  const env = appEnvironment({ desktop, bus: emptyBus, dataHome: temporaryDirectory('mirl-e2e-') });
  delete env.MIRL_ALLOW_AUTOMATION;
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' });
  onStop(() => stopProcess(driver));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(() => fetch(`${base}/status`).then((r) => r.ok), 'WebKitWebDriver');
  // The driver either answers an error, drops the connection, or waits for an app that never
  // lets it in; a willing app is taken over within moments.
  const outcome = await fetch(`${base}/session`, {
    method: 'POST',
    signal: AbortSignal.timeout(20_000),
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: appBinary, args: [] } } },
    }),
  }).then(
    async (response) => ({ status: response.status, body: await response.text() }),
    (error) => ({ failed: String(error.cause ?? error) }),
  );
  // The app the driver started is its child. Found through the window it would be missed where
  // the window carries no pid, and a pid of 0 would end this test run itself.
  for (const pid of appsOf(driver)) process.kill(pid, 'SIGTERM');
  assert.ok(outcome.failed || outcome.status >= 400, JSON.stringify(outcome));
});

test('the window shows the background colour before the page paints', async (t) => {
  const dataHome = temporaryDirectory('mirl-e2e-');
  const env = appEnvironment({
    desktop,
    bus: emptyBus,
    dataHome,
    extra: { MIRL_TEST_HOLD_LOAD: '1' },
  });
  const app = spawn(appBinary, [], { env, stdio: ['pipe', 'ignore', 'ignore'] });
  t.after(() => stopProcess(app));
  const window = await waitFor(() => findWindow(desktop), 'the Mirl window');
  const { width, height } = windowSize(desktop, window);
  const picture = (name) => colours(desktop, captureWindow(desktop, window, join(dataHome, name)));
  const isDark = (hex) => [1, 3, 5].every((at) => Number.parseInt(hex.slice(at, at + 2), 16) < 0x20);
  const isBackgroundOnly = (histogram) =>
    histogram.length === 1 && histogram[0].hex === background;

  // The load is held back: the freshly mapped window is all background.
  const held = picture('held.png');
  assert.ok(isBackgroundOnly(held), JSON.stringify(held.slice(0, 3)));

  // Let it load (closing its input releases it), and watch until the page's first paint puts
  // anything on the background. Starting the web process and loading is where a light frame
  // would show.
  await new Promise((resolve) => app.stdin.end(resolve));
  let painted;
  for (let shot = 0; shot < 200 && !painted; shot += 1) {
    const histogram = picture(`loading-${shot}.png`);
    if (isBackgroundOnly(histogram)) continue;
    // The page paints its own dark background over the window's, never anything light first.
    assert.ok(isDark(histogram[0].hex), `picture ${shot}: ${JSON.stringify(histogram.slice(0, 3))}`);
    const dark = histogram.filter(({ hex }) => isDark(hex)).reduce((sum, { count }) => sum + count, 0);
    assert.ok(dark >= (width * height) / 2, JSON.stringify(histogram.slice(0, 3)));
    painted = histogram;
  }
  assert.ok(painted, 'the page never painted');
  await stopProcess(app);
  assert.equal(app.exitCode, 0);
});

describe('one app on a bus without players', () => {
  let app;

  before(async () => {
    app = await startApp({
      desktop,
      bus: emptyBus,
      dataHome: temporaryDirectory('mirl-e2e-'),
      compiledServices: true,
    });
  });

  // One instance per bus: the next case's app on this bus must not find this one still there.
  after(() => app?.stop());

  test('opens focused at 1200 × 800 titled "Mirl", never smaller than 800 × 600', async () => {
    const window = await app.windowId();
    assert.deepEqual(windowSize(desktop, window), { width: 1200, height: 800 });
    assert.equal(run('xdotool', ['getactivewindow'], desktop.env).stdout.trim(), window);
    // An ordinary framed window: the window manager gives it a title bar, and it starts neither
    // full screen, maximized, pinned above or below, nor on every workspace.
    assert.ok(frameExtents(desktop, window).top > 0, 'a title bar');
    assert.deepEqual(windowStates(desktop, window), []);
    run('xdotool', ['windowsize', window, '400', '300'], desktop.env);
    const size = await waitFor(() => {
      const now = windowSize(desktop, window);
      return now.width !== 1200 ? now : undefined;
    }, 'the resize');
    assert.deepEqual(size, { width: 800, height: 600 });
  });

  test('serves the start document titled "Mirl · music in motion"', async () => {
    assert.equal(await app.execute('return location.href'), 'mirl://app/index.html');
    assert.equal(await app.command('GET', '/title'), 'Mirl · music in motion');
  });

  test('defines the host marker with the compiled service addresses', async () => {
    const marker = await app.execute(`return {
      shell: mirlHost.shell,
      services: { ...mirlHost.services },
      frozen: Object.isFrozen(mirlHost) && Object.isFrozen(mirlHost.services),
    }`);
    assert.deepEqual(marker, { shell: 'webkitgtk', services: defaultServices, frozen: true });
  });

  test('media_sessions answers an empty list when no player runs', async () => {
    assert.deepEqual(await app.invoke('media_sessions'), { value: [] });
  });

  test('unknown commands and bad arguments reject with plain text', async () => {
    assert.deepEqual(await app.invoke('nope'), {
      error: 'Command nope not found',
      errorType: 'string',
    });
    assert.deepEqual(await app.invoke('media_control', { id: 'demo' }), {
      error:
        'invalid args `action` for command `media_control`: ' +
        'command media_control missing required key action',
      errorType: 'string',
    });
  });

  test('malformed calls are turned away with a text, and the host keeps answering', async () => {
    // Posted straight to the message handler, past invoke's own checks.
    const deep = `{"cmd":"media_control","args":{"id":${'['.repeat(1e6)}${']'.repeat(1e6)}}}`;
    const answers = await app.executeAsync(
      `const handler = window.webkit.messageHandlers.mirl;
       const post = (message) => handler.postMessage(message).then(
         (value) => ({ value }),
         (error) => ({ error: error instanceof Error ? error.message : String(error) }));
       (async () => {
         const answers = [];
         for (const message of arguments[0]) answers.push(await post(message));
         done(answers);
       })();`,
      [5, 'not json', '[]', '{"args":{}}', '{"cmd":"media_control","args":5}', deep],
    );
    assert.deepEqual(answers, [
      { error: 'The command call is not a JSON text.' },
      { error: 'The command call is not a JSON object.' },
      { error: 'The command call is not a JSON object.' },
      { error: 'The command call names no command.' },
      {
        error:
          'invalid args `id` for command `media_control`: ' +
          'command media_control missing required key id',
      },
      {
        error: 'invalid args `id` for command `media_control`: expected a string, found array',
      },
    ]);
    assert.deepEqual(await app.invoke('media_sessions'), { value: [] });
  });

  test('an unknown path answers 404 with the policy attached', async () => {
    // connect-src leaves 'self' out, so the page cannot fetch its own documents; a frame (which
    // default-src 'self' admits) shows the answer, and an inline script in it the policy.
    const outcome = await app.executeAsync(`
      const frame = document.createElement('iframe');
      frame.src = '/no/such/file.js';
      frame.onload = () => {
        const inner = frame.contentDocument;
        const text = inner.body ? inner.body.textContent.trim() : null;
        inner.addEventListener('securitypolicyviolation', (event) => {
          done({ text, policy: event.originalPolicy });
        }, { once: true });
        const script = inner.createElement('script');
        script.textContent = 'window.inlineRan = true;';
        inner.documentElement.append(script);
      };
      document.body.append(frame);`);
    assert.deepEqual(outcome, { text: 'Not found', policy: policyWith('https://lrclib.net') });
  });

  test('always on top and full screen switch on and off from the page', async () => {
    const window = await app.windowId();
    const states = () => windowStates(desktop, window);

    assert.deepEqual(await app.invoke('set_always_on_top', { value: true }), { value: null });
    await waitFor(() => states().includes('_NET_WM_STATE_ABOVE'), 'keep above');
    assert.deepEqual(await app.invoke('set_always_on_top', { value: false }), { value: null });
    await waitFor(() => !states().includes('_NET_WM_STATE_ABOVE'), 'keep above to end');

    assert.deepEqual(await app.invoke('is_fullscreen'), { value: false });
    assert.deepEqual(await app.invoke('set_fullscreen', { value: true }), { value: null });
    await waitFor(() => states().includes('_NET_WM_STATE_FULLSCREEN'), 'full screen');
    await waitFor(async () => (await app.invoke('is_fullscreen')).value === true, 'is_fullscreen');
    assert.deepEqual(await app.invoke('set_fullscreen', { value: false }), { value: null });
    await waitFor(() => !states().includes('_NET_WM_STATE_FULLSCREEN'), 'full screen to end');
    await waitFor(async () => (await app.invoke('is_fullscreen')).value === false, 'windowed');
  });
});

describe('the content security policy', () => {
  let app;
  let listed;
  let unlisted;

  before(async () => {
    listed = await startService();
    unlisted = await startService();
    app = await startApp({
      desktop,
      bus: emptyBus,
      dataHome: temporaryDirectory('mirl-e2e-'),
      extra: { MIRL_TEST_SERVICE_LRCLIB: `${listed.origin}/api` },
      compiledServices: true,
    });
  });

  after(async () => {
    await app?.stop();
    await listed?.close();
    await unlisted?.close();
  });

  test('blocks an inline script, and the policy in force is the written form', async () => {
    const outcome = await app.executeAsync(`
      document.addEventListener('securitypolicyviolation', (event) => done({
        ran: window.inlineRan === true,
        directive: event.violatedDirective,
        policy: event.originalPolicy,
      }), { once: true });
      const script = document.createElement('script');
      script.textContent = 'window.inlineRan = true;';
      document.head.append(script);`);
    assert.deepEqual(outcome, {
      ran: false,
      directive: 'script-src-elem',
      policy: policyWith(listed.origin),
    });
  });

  test('lets the page reach a listed service and nothing else', async () => {
    const fetchFrom = (url) =>
      app.executeAsync(
        `let violation = null;
         document.addEventListener('securitypolicyviolation', (event) => {
           violation = event.violatedDirective;
         });
         fetch(arguments[0]).then(
           async (response) => done({ body: await response.text(), violation }),
           (error) => done({ failed: String(error), violation }));`,
        url,
      );
    assert.deepEqual(await fetchFrom(`${listed.origin}/api/get`), {
      body: 'lyrics here',
      violation: null,
    });
    const refused = await fetchFrom(`${unlisted.origin}/`);
    assert.equal(refused.violation, 'connect-src');
    assert.ok(refused.failed, JSON.stringify(refused));
    assert.equal(unlisted.requests, 0);
    assert.equal(await app.execute('return mirlHost.services.lrclib'), `${listed.origin}/api`);
  });
});

test('a value in local storage survives a restart', async () => {
  const dataHome = temporaryDirectory('mirl-e2e-');
  const value = `kept-${process.pid}-${Date.now()}`;
  const first = await startApp({ desktop, bus: emptyBus, dataHome });
  await first.execute('localStorage.setItem("mirl-e2e-check", arguments[0])', value);
  await first.stop();
  assert.ok(existsSync(join(dataHome, 'com.mirl.desktop')), 'data folder under XDG_DATA_HOME');

  const second = await startApp({ desktop, bus: emptyBus, dataHome });
  assert.equal(await second.execute('return localStorage.getItem("mirl-e2e-check")'), value);
  await second.stop();
});

describe('with the demo player', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  test('media_sessions answers its session with the eight keys in order', async () => {
    const { app } = await startFollowingApp({
      desktop,
      players: [
        [
          '--title', 'Night Drive',
          '--artist', 'First', '--artist', 'Second',
          '--album', 'Roads',
          '--length', '240',
          '--position', '12',
          '--status', 'Playing',
          '--rate', '1',
        ],
      ],
    });
    const answer = await app.invoke('media_sessions');
    assert.ok(Array.isArray(answer.value), JSON.stringify(answer));
    assert.equal(answer.value.length, 1);
    const [session] = answer.value;
    assert.deepEqual(Object.keys(session), sessionKeys);
    assert.deepEqual(
      { ...session, position: undefined },
      {
        id: 'demo',
        title: 'Night Drive',
        artist: 'First, Second',
        album: 'Roads',
        playing: true,
        position: undefined,
        duration: 240,
        rate: 1,
      },
    );
    assert.ok(session.position >= 12 && session.position < 240, String(session.position));
    await app.stop();
  });

  test('media_artwork takes the whole session record and answers the cover or null', async () => {
    const pixel =
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';
    const { app } = await startFollowingApp({
      desktop,
      players: [
        [
          '--title', 'Cover Song', '--artist', 'Painter', '--album', 'Gallery',
          '--art-url', `data:image/png;base64,${pixel}`,
        ],
      ],
    });
    const { value: sessions } = await app.invoke('media_sessions');
    assert.equal(sessions.length, 1, JSON.stringify(sessions));
    assert.deepEqual(await app.invoke('media_artwork', sessions[0]), {
      value: `data:image/png;base64,${pixel}`,
    });
    assert.deepEqual(await app.invoke('media_artwork', { ...sessions[0], title: 'Cover Son' }), {
      value: null,
    });
    await app.stop();
  });

  test('a slow player holds up only its own calls, which answer in order', async () => {
    const bus = await startSessionBus();
    // Each call reads the player, then acts: 2 s a call, so the second, queued behind the first,
    // still ends within the 5 s its deadline gives it from the moment it was sent.
    await startDemoPlayer(bus, ['--title', 'Slow', '--delay-ms', '1000']);
    const app = await startApp({ desktop, bus, dataHome: temporaryDirectory('mirl-e2e-') });
    // While the player sits on the transport calls, the window thread still answers the page.
    const answers = await app.executeAsync(`
      const answers = [];
      const note = (name) => [
        (value) => answers.push([name, value]),
        (error) => answers.push([name, 'rejected: ' + error]),
      ];
      Promise.all([
        mirlHost.invoke('media_control', { id: 'demo', action: 'next' }).then(...note('next')),
        mirlHost.invoke('media_control', { id: 'demo', action: 'previous' }).then(...note('previous')),
        mirlHost.invoke('is_fullscreen').then(...note('is_fullscreen')),
      ]).then(() => done(answers));`);
    assert.deepEqual(answers, [
      ['is_fullscreen', false],
      ['next', true],
      ['previous', true],
    ]);
    const calls = run('gdbus', [
      'call', '--address', bus.address,
      '--dest', 'org.mpris.MediaPlayer2.demo',
      '--object-path', '/com/mirl/DemoPlayer',
      '--method', 'com.mirl.DemoPlayer.Control.GetCalls',
    ]).stdout;
    assert.match(calls, /'Next'.*'Previous'/s);
    await app.stop();
  });
});

test('a real player, mpv with mpv-mpris, shows up through media_sessions', async () => {
  const dataHome = temporaryDirectory('mirl-e2e-');
  const tone = join(dataHome, 'tone.ogg');
  assert.equal(run('sox', ['-n', '-r', '44100', '-c', '2', tone, 'synth', '30', 'sine', '440']).status, 0);
  const bus = await startSessionBus();
  await startMpv(bus, tone);
  const app = await startApp({ desktop, bus, dataHome });
  const answer = await waitFor(async () => {
    const sessions = await app.invoke('media_sessions');
    return sessions.value?.length === 1 && sessions.value[0].playing ? sessions : undefined;
  }, 'mpv playing');
  const [session] = answer.value;
  assert.deepEqual(Object.keys(session), sessionKeys);
  assert.equal(session.id, 'mpv');
  assert.equal(session.title, 'tone.ogg');
  assert.ok(Math.abs(session.duration - 30) < 0.5, String(session.duration));
  await app.stop();
});
