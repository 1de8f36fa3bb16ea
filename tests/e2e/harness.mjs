// Starts and stops what an end-to-end case needs: a virtual display with a window manager, a
// private session bus, the demo player, WebKitWebDriver and the real app. Everything started
// is stopped by stopAll(), and killed at the latest when the test process exits.
import { spawn, spawnSync } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

export const appBinary = process.env.MIRL_BINARY;
export const demoPlayerBinary = process.env.MIRL_DEMO_PLAYER;

const running = new Set();
const daemons = new Set();

function killEverything() {
  for (const pid of [...[...running].map((child) => child.pid), ...daemons]) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
}

process.on('exit', killEverything);
// Killed by a signal (ctest's time-out, Ctrl+C, a closed pipe), Node skips 'exit'.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP', 'SIGPIPE']) {
  process.on(signal, () => {
    killEverything();
    process.exit(1);
  });
}

function hasEnded(child) {
  return child.exitCode !== null || child.signalCode !== null;
}

function track(child) {
  running.add(child);
  child.once('exit', () => running.delete(child));
  return child;
}

const cleanups = [];

// Registers a stop step; stopAll() runs them newest first.
export function onStop(step) {
  cleanups.push(step);
}

export async function stopAll() {
  while (cleanups.length > 0) {
    const step = cleanups.pop();
    try {
      await step();
    } catch (error) {
      console.error('cleanup failed:', error);
    }
  }
}

// Stops a child politely, then firmly.
export async function stopProcess(child, signal = 'SIGTERM') {
  if (hasEnded(child)) return;
  child.kill(signal);
  const exited = once(child, 'exit');
  const late = sleep(10_000).then(() => 'late');
  if ((await Promise.race([exited, late])) === 'late') {
    child.kill('SIGKILL');
    await exited;
  }
}

// Polls until check() answers something truthy, which it returns; fails after a generous wait.
export async function waitFor(check, what, { attempts = 300, pauseMs = 100 } = {}) {
  let last;
  for (let i = 0; i < attempts; i += 1) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await sleep(pauseMs);
  }
  throw new Error(`gave up waiting for ${what} (last: ${last})`);
}

export function run(command, args, env = process.env) {
  const result = spawnSync(command, args, { env, encoding: 'utf8' });
  if (result.error) throw result.error;
  return result;
}

export function temporaryDirectory(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  onStop(() => rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }));
  return dir;
}

export async function freePort() {
  const server = createServer();
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const { port } = server.address();
  server.close();
  await once(server, 'close');
  return port;
}

// Xvfb on a display number it picks itself, with openbox (keep-above and full screen need a
// window manager).
export async function startDesktop() {
  const xvfb = track(
    spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    }),
  );
  onStop(() => stopProcess(xvfb));
  let number = '';
  for await (const chunk of xvfb.stdio[3]) {
    number += chunk.toString();
    if (number.includes('\n')) break;
  }
  const display = `:${number.trim()}`;
  const env = { ...process.env, DISPLAY: display };
  delete env.WAYLAND_DISPLAY;
  // Once in a CI run openbox never announced itself; a window manager that ended early is
  // started again, and what it said goes into the failure.
  let openbox = startOpenbox(env);
  let restarts = 0;
  const announced = () => {
    if (!hasEnded(openbox.child)) return run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], env).stdout.includes('window id');
    if (restarts < 2) {
      restarts += 1;
      openbox = startOpenbox(env);
    }
    return false;
  };
  try {
    await waitFor(announced, 'openbox');
  } catch (error) {
    throw new Error(`${error.message}; openbox said: ${openbox.said()}`);
  }
  return { display, env };
}

function startOpenbox(env) {
  const child = track(spawn('openbox', [], { env, stdio: ['ignore', 'ignore', 'pipe'] }));
  onStop(() => stopProcess(child));
  let said = '';
  child.stderr.on('data', (chunk) => {
    said = (said + chunk.toString()).slice(-2000);
  });
  return { child, said: () => said || `status ${child.exitCode ?? child.signalCode}` };
}

// A private session bus, so players of the machine never show up and none of ours leak out.
export async function startSessionBus() {
  const result = run('dbus-daemon', [
    '--session',
    '--fork',
    '--nopidfile',
    '--print-address=1',
    '--print-pid=1',
  ]);
  if (result.status !== 0) throw new Error(`dbus-daemon failed: ${result.stderr}`);
  const [address, pid] = result.stdout.trim().split('\n');
  daemons.add(Number(pid));
  onStop(() => {
    daemons.delete(Number(pid));
    try {
      process.kill(Number(pid), 'SIGTERM');
    } catch {
      // already gone
    }
  });
  return { address, pid: Number(pid) };
}

// The demo player on the given bus; resolves once it owns its name.
export async function startDemoPlayer(bus, args = []) {
  const player = track(
    spawn(demoPlayerBinary, args, {
      env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ['ignore', 'pipe', 'inherit'],
    }),
  );
  onStop(() => stopProcess(player));
  let output = '';
  for await (const chunk of player.stdout) {
    output += chunk.toString();
    if (output.includes('ready')) break;
  }
  if (!output.includes('ready')) throw new Error('the demo player did not get ready');
  return player;
}

// Waits until a name has an owner on the bus.
export function waitForBusName(bus, name) {
  return waitFor(() => {
    const answer = run('gdbus', [
      'call', '--address', bus.address,
      '--dest', 'org.freedesktop.DBus',
      '--object-path', '/org/freedesktop/DBus',
      '--method', 'org.freedesktop.DBus.NameHasOwner', name,
    ]);
    return answer.stdout.includes('true');
  }, `${name} on the bus`);
}

// mpv with the mpv-mpris script playing a file without sound output, as a real MPRIS player.
export async function startMpv(bus, file) {
  const mpv = track(
    spawn(
      'mpv',
      ['--no-config', '--no-video', '--ao=null', '--no-terminal', '--loop-file=inf',
        '--script=/usr/lib/mpv-mpris/mpris.so', file],
      { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address }, stdio: 'ignore' },
    ),
  );
  onStop(() => stopProcess(mpv));
  await waitForBusName(bus, 'org.mpris.MediaPlayer2.mpv');
  return mpv;
}

// The environment the app runs in: display, bus, a data folder of its own, test variables.
export function appEnvironment({ desktop, bus, dataHome, extra = {} }) {
  const env = {
    ...desktop.env,
    XDG_DATA_HOME: dataHome,
    XDG_CACHE_HOME: join(dataHome, 'cache'),
    ...extra,
  };
  if (bus) env.DBUS_SESSION_BUS_ADDRESS = bus.address;
  return env;
}

// Where an app under test finds its lyric services unless a case brings fakes of its own: a local
// port nobody listens on, so a lookup fails at once and no test ever reaches the real services.
const nowhere = 'http://127.0.0.1:9';
export const offlineServices = {
  MIRL_TEST_SERVICE_LRCLIB: nowhere,
  MIRL_TEST_SERVICE_AMLL: `${nowhere}/`,
  MIRL_TEST_SERVICE_LIRIQO: nowhere,
  MIRL_TEST_CATALOG_LRCMUX: nowhere,
  MIRL_TEST_CATALOG_BETTERLYRICS: nowhere,
};

// The real app, started by WebKitWebDriver; the returned handle drives its page. Its services are
// offline unless `extra` names others; `compiledServices` keeps the built-in addresses, for a
// case that only reads them and follows no player. `outliveBus` keeps WebKitWebDriver alive when
// the session bus dies (GLib ends it with SIGTERM): it starts with SIGTERM ignored, which the app
// inherits and then overrides with its own handler, so the app's own behaviour is unchanged.
export async function startApp({ desktop, bus, dataHome, extra = {}, compiledServices = false, outliveBus = false }) {
  const port = await freePort();
  // A window already there is another app's: one a failed case left open carries the same title.
  const othersWindows = new Set(findWindows(desktop, { visible: false }));
  const services = compiledServices ? {} : offlineServices;
  const env = appEnvironment({
    desktop,
    bus,
    dataHome,
    // The cases read the status line word for word; the machine may run them as root.
    extra: { ...services, MIRL_TEST_QUIET_ROOT: '1', ...extra, MIRL_ALLOW_AUTOMATION: '1' },
  });
  const driver = track(
    outliveBus
      ? spawn('bash', ['-c', 'trap "" TERM; exec WebKitWebDriver --port="$0"', String(port)], { env, stdio: 'ignore' })
      : spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: 'ignore' }),
  );
  onStop(() => stopProcess(driver));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(() => fetch(`${base}/status`).then((r) => r.ok), 'WebKitWebDriver');
  const created = await webdriver(base, 'POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: appBinary, args: [] } },
    },
  });
  const app = new AppSession(base, created.sessionId, desktop, driver, othersWindows);
  onStop(() => app.stop());
  await waitFor(
    () => app.execute('return document.readyState === "complete" && !!window.mirlHost'),
    'the start document',
  );
  return app;
}

// The demo player's arguments for the song most cases follow: "Song" by "Artist" on "Album".
export function demoSong({ length = 180, position, status, trackId, more = [] } = {}) {
  return [
    '--title', 'Song', '--artist', 'Artist', '--album', 'Album', '--length', String(length),
    ...(position === undefined ? [] : ['--position', String(position)]),
    ...(status === undefined ? [] : ['--status', status]),
    ...(trackId === undefined ? [] : ['--track-id', trackId]),
    ...more,
  ];
}

// A session bus of its own with demo players on it (one argument list each) and the app following
// them: the app runs as one instance per session bus, so each case that starts one gets a bus.
// `services` are lyric service fakes whose addresses the app is given; the rest goes to startApp.
export async function startFollowingApp({
  desktop,
  players = [],
  services,
  extra = {},
  dataHome = temporaryDirectory('mirl-e2e-'),
  ...options
}) {
  const bus = await startSessionBus();
  const demos = [];
  for (const args of players) demos.push(await startDemoPlayer(bus, args));
  const app = await startApp({
    desktop,
    bus,
    dataHome,
    extra: { ...(services === undefined ? {} : services.environment()), ...extra },
    ...options,
  });
  return { app, bus, demos, dataHome };
}

async function webdriver(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) {
    throw new Error(`WebDriver ${method} ${path}: ${answer.value?.error} ${answer.value?.message}`);
  }
  return answer.value;
}

export class AppSession {
  constructor(base, sessionId, desktop, driver, othersWindows = new Set()) {
    this.base = base;
    this.sessionId = sessionId;
    this.desktop = desktop;
    this.driver = driver;
    this.othersWindows = othersWindows;
    this.stopped = false;
  }

  command(method, path, body) {
    return webdriver(this.base, method, `/session/${this.sessionId}${path}`, body);
  }

  // Runs a synchronous script (a function body) in the page and answers its return value.
  execute(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // Runs an async script; it ends by calling `done(value)`.
  executeAsync(script, ...args) {
    return this.command('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];\n${script}`,
      args,
    });
  }

  // Calls the host through the page's marker: {value} when it resolves, {error} when it rejects.
  // The value crosses WebDriver as JSON text, because WebDriver's own transport does not keep
  // the key order of objects.
  async invoke(command, args) {
    const outcome = await this.executeAsync(
      `window.mirlHost.invoke(arguments[0], arguments[1]).then(
         (value) => done({ json: JSON.stringify(value) }),
         (error) => done({ error, errorType: typeof error }));`,
      command,
      args,
    );
    if ('json' in outcome) return { value: outcome.json === undefined ? undefined : JSON.parse(outcome.json) };
    return outcome;
  }

  // The page as a PNG file. WebKit answers with the picture of the next update it paints; drawn
  // without compositing, a page at rest paints none and the answer never comes (a composited page
  // draws a frame for it). So while the picture is taken, each frame repaints an outline nobody
  // sees on the root, and then the root's own outline comes back.
  async screenshot(path) {
    await this.execute(`
      const root = document.documentElement.style;
      const own = [root.getPropertyValue('outline'), root.getPropertyPriority('outline')];
      let width = 1;
      let frame = 0;
      const repaint = () => {
        width = 3 - width;
        root.setProperty('outline', width + 'px solid transparent');
        frame = requestAnimationFrame(repaint);
      };
      repaint();
      window.mirlScreenshotDone = () => {
        cancelAnimationFrame(frame);
        root.setProperty('outline', ...own);
        delete window.mirlScreenshotDone;
      };
    `);
    try {
      const data = await this.command('GET', '/screenshot');
      writeFileSync(path, Buffer.from(data, 'base64'));
    } finally {
      // An app that went away meanwhile took the repainting with it; its own error is the one told.
      await this.execute('window.mirlScreenshotDone?.()').catch(() => {});
    }
    return path;
  }

  // The X window of the app, found by its title as a user would see it, among the windows that
  // were not there before it started.
  windowId() {
    return waitFor(
      () => findWindows(this.desktop).find((window) => !this.othersWindows.has(window)),
      "the app's Mirl window",
    );
  }

  // The app's process, which the driver started, or 0 once it is gone. Its window's _NET_WM_PID
  // is not asked: GTK leaves that out wherever a /.flatpak-info file makes it believe it runs in
  // a Flatpak, as a root machine's sandbox runs can leave one behind.
  pid() {
    return appsOf(this.driver)[0] ?? 0;
  }

  // Closes the app the way the desktop does (SIGTERM closes the window), then ends the session.
  async stop() {
    if (this.stopped) return;
    this.stopped = true;
    try {
      const pid = this.pid();
      if (pid > 0) {
        // WebKit's processes outlive the app by a moment, still writing into the data folder
        // (the GL shader cache); a folder removed under them would not empty.
        const helpers = descendants(pid).map((each) => each.pid);
        process.kill(pid, 'SIGTERM');
        await waitFor(() => !processAlive(pid), 'the app to exit');
        await waitFor(() => !helpers.some(processAlive), "WebKit's processes to exit");
      }
      await this.command('DELETE', '').catch(() => {});
    } finally {
      await stopProcess(this.driver);
    }
  }
}

// The text of the first element the selector finds in the app's page, or null.
export function text(app, selector) {
  return app.execute('return document.querySelector(arguments[0])?.textContent ?? null', selector);
}

export async function element(app, selector) {
  const found = await app.command('POST', '/element', { using: 'css selector', value: selector });
  return Object.values(found)[0];
}

export async function click(app, selector) {
  await app.command('POST', `/element/${await element(app, selector)}/click`, {});
}

// Waits until the element reads `expected`; the failure says what it read instead.
export const waitForText = (app, selector, expected) =>
  waitFor(async () => (await text(app, selector)) === expected, `${selector} to read "${expected}"`).catch(
    async (error) => {
      throw new Error(`${error.message}; it reads "${await text(app, selector)}"`);
    },
  );

// Moves the demo player's track `trackId` to `seconds`, as a user's seek in the player would.
export function seekDemoPlayer(bus, trackId, seconds) {
  const answer = run('gdbus', [
    'call', '--address', bus.address, '--dest', 'org.mpris.MediaPlayer2.demo',
    '--object-path', '/org/mpris/MediaPlayer2', '--method', 'org.mpris.MediaPlayer2.Player.SetPosition',
    trackId, String(seconds * 1_000_000),
  ]);
  if (answer.status !== 0) throw new Error(`SetPosition: ${answer.stderr}`);
}

// Every process under `root`, as {pid, command} with the program's short name.
export function descendants(root) {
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

export function processAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// The apps a WebKitWebDriver process started: its children.
export function appsOf(driver) {
  return run('pgrep', ['-P', String(driver.pid)]).stdout.split('\n').filter(Boolean).map(Number);
}

// The windows titled exactly "Mirl", the visible ones unless `visible` is false.
export function findWindows(desktop, { visible = true } = {}) {
  const found = run('xdotool', ['search', ...(visible ? ['--onlyvisible'] : []), '--name', '^Mirl$'], desktop.env);
  return found.stdout.trim().split('\n').filter(Boolean);
}

// The visible top-level window titled exactly "Mirl", or nothing.
export function findWindow(desktop) {
  return findWindows(desktop)[0];
}

export function windowSize(desktop, window) {
  const info = run('xwininfo', ['-id', window], desktop.env).stdout;
  return {
    width: Number(/Width: (\d+)/.exec(info)[1]),
    height: Number(/Height: (\d+)/.exec(info)[1]),
  };
}

// The window manager's state atoms of the window, such as _NET_WM_STATE_ABOVE.
export function windowStates(desktop, window) {
  const line = run('xprop', ['-id', window, '_NET_WM_STATE'], desktop.env).stdout;
  const atoms = line.includes('=') ? line.split('=')[1].split(',') : [];
  return atoms.map((atom) => atom.trim()).filter(Boolean);
}

// The frame the window manager draws around the window, in pixels.
export function frameExtents(desktop, window) {
  const line = run('xprop', ['-id', window, '_NET_FRAME_EXTENTS'], desktop.env).stdout;
  const [left, right, top, bottom] = (line.split('=')[1] ?? '').split(',').map(Number);
  return { left, right, top, bottom };
}

// Colour histogram of an image: [{count, hex}], most frequent first.
export function colours(desktop, image) {
  const out = run('convert', [image, '-format', '%c', 'histogram:info:-'], desktop.env).stdout;
  return out
    .split('\n')
    .map((line) => /^\s*(\d+):.*(#[0-9A-Fa-f]{6})/.exec(line))
    .filter(Boolean)
    .map((match) => ({ count: Number(match[1]), hex: match[2].toLowerCase() }))
    .sort((a, b) => b.count - a.count);
}

// Photographs one X window, as it is on screen.
export function captureWindow(desktop, window, path) {
  const result = run('import', ['-window', window, path], desktop.env);
  if (result.status !== 0) throw new Error(`import failed: ${result.stderr}`);
  return path;
}
