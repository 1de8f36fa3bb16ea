// Mirl installed like a desktop app: into a folder of the test's own, checked file by file, its
// desktop entry validated, and the installed app started to show its window with its icon.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  appBinary,
  appEnvironment,
  findWindow,
  onStop,
  processAlive,
  run,
  startDesktop,
  startSessionBus,
  stopAll,
  temporaryDirectory,
  waitFor,
} from './harness.mjs';
import {
  appId,
  brandWave,
  buildDir,
  execProgram,
  filesBelow,
  foldersBelow,
  installTree,
  layout,
  multiarch,
  pngSize,
  readEntry,
  testVariables,
  testVariablesIn,
} from '../packaging/layout.mjs';

const entryPath = `share/applications/${appId}.desktop`;
const pngPath = `share/icons/hicolor/256x256/apps/${appId}.png`;
const svgPath = `share/icons/hicolor/scalable/apps/${appId}.svg`;

after(stopAll);

describe('the installed files', () => {
  let prefix;
  before(() => {
    prefix = installTree(temporaryDirectory('mirl-install-'), '/usr');
  });

  test('are the app, its module, the desktop entry, the icon, the metainfo and the copyright, and nothing else', () => {
    assert.deepEqual(filesBelow(join(prefix, '..')), layout.map(({ path, mode }) => ({ path: `usr/${path}`, mode })));
  });

  // A folder others may write to would let any user replace the code the app loads. The folders
  // are made with rwxr-xr-x, which a stricter umask may only narrow.
  test('sit in folders only their owner may write to, whatever the installing umask', () => {
    for (const umask of ['000', '002', '022', '077']) {
      const root = temporaryDirectory('mirl-umask-');
      installTree(root, '/usr', { umask });
      const folders = foldersBelow(root);
      assert.ok(folders.some(({ path }) => path === `usr/lib/${multiarch}/mirl`), folders.map(({ path }) => path).join());
      const expected = (0o755 & ~Number.parseInt(umask, 8)).toString(8);
      for (const { path, mode } of folders) assert.equal(mode.toString(8), expected, `${path} under umask ${umask}`);
      assert.deepEqual(filesBelow(join(root, 'usr')), layout, `files under umask ${umask}`);
    }
  });

  test('carry AppStream metainfo that passes appstreamcli and names the desktop entry and version', () => {
    const validated = run('appstreamcli', ['validate-tree', '--no-net', '--pedantic', prefix]);
    assert.equal(validated.status, 0, validated.stdout + validated.stderr);
    const metainfo = readFileSync(join(prefix, `share/metainfo/${appId}.metainfo.xml`), 'utf8');
    assert.match(metainfo, new RegExp(`<launchable type="desktop-id">${appId}.desktop</launchable>`));
    const version = JSON.parse(readFileSync(join(import.meta.dirname, '../../web/package.json'), 'utf8')).version;
    assert.match(metainfo, new RegExp(`<release version="${version.replaceAll('.', '\\.')}" date="\\d{4}-\\d{2}-\\d{2}"/>`));
    assert.doesNotMatch(metainfo, /<url|<screenshot|<project_license/);
  });

  test('hold an app that reads none of the variables only tests set', () => {
    for (const file of ['bin/mirl', `lib/${multiarch}/mirl/libmirl-shell.so`]) {
      assert.deepEqual(testVariablesIn(join(prefix, file)), [], file);
    }
    // The check finds every one where they are: in the build folder's app, made for tests.
    assert.deepEqual(testVariablesIn(appBinary), [...testVariables, 'MIRL_TEST']);
  });

  test('make an icon of the brand wave, scalable and as a 256 px PNG rendered from it', () => {
    assert.ok(readFileSync(join(prefix, svgPath), 'utf8').includes(`d="${brandWave}"`));
    assert.deepEqual(pngSize(join(prefix, pngPath)), { width: 256, height: 256 });
    const rendered = join(temporaryDirectory('mirl-icon-'), 'icon.png');
    assert.equal(run('rsvg-convert', ['-w', '256', '-h', '256', '-o', rendered, join(prefix, svgPath)]).status, 0);
    // compare prints the count of differing pixels on stderr.
    const compared = run('compare', ['-metric', 'AE', rendered, join(prefix, pngPath), 'null:']);
    assert.equal(compared.stderr.trim(), '0');
  });
});

describe('the desktop entry', () => {
  // A prefix with blanks, quotes, a dollar and a percent sign must still start the right file.
  for (const installPrefix of ['/usr', '/opt/Mirl Apps', '/opt/odd "$name` 100%']) {
    test(`passes desktop-file-validate and starts the app installed under ${installPrefix}`, () => {
      const prefix = installTree(temporaryDirectory('mirl-entry-'), installPrefix);
      const file = join(prefix, entryPath);
      const validated = run('desktop-file-validate', [file]);
      assert.equal(validated.status, 0, validated.stdout + validated.stderr);
      assert.equal(validated.stdout + validated.stderr, '');

      const entry = readEntry(file);
      assert.equal(execProgram(entry.Exec), `${installPrefix}/bin/mirl`);
      assert.deepEqual(
        {
          Type: entry.Type,
          Name: entry.Name,
          Comment: entry.Comment,
          Icon: entry.Icon,
          Categories: entry.Categories,
          Terminal: entry.Terminal,
        },
        {
          Type: 'Application',
          Name: 'Mirl',
          Comment: 'A music and lyrics companion',
          Icon: appId,
          Categories: 'AudioVideo;Audio;',
          Terminal: 'false',
        },
      );
    });
  }
});

describe('the installed app', () => {
  let desktop;
  let bus;
  before(async () => {
    desktop = await startDesktop();
    bus = await startSessionBus();
  });

  // The window module lives in the shell: reaching its display check proves it was found.
  test('finds its window module from wherever it was installed, also started through a link', () => {
    const root = temporaryDirectory('mirl-moved-');
    const prefix = installTree(root, '/opt/Mirl Apps');
    const links = join(root, 'links');
    mkdirSync(links);
    symlinkSync(join(prefix, 'bin/mirl'), join(links, 'mirl'));
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    for (const program of [join(prefix, 'bin/mirl'), join(links, 'mirl')]) {
      const result = run(program, [], env);
      assert.equal(result.status, 1, program);
      assert.match(result.stderr, /^Could not start Mirl: no display is available/, program);
    }
  });

  // The icon as the window carries it (_NET_WM_ICON): each image is its width, its height and
  // then its pixels as ARGB numbers.
  function windowIcons(window) {
    const line = run('xprop', ['-len', '100000000', '-notype', '-id', window, '32c', '_NET_WM_ICON'], desktop.env)
      .stdout;
    assert.ok(line.includes('='), `no icon on the window: ${line}`);
    const numbers = line.split('=')[1].split(',').map(Number);
    const images = [];
    for (let i = 0; i + 2 <= numbers.length; ) {
      const [width, height] = numbers.slice(i, i + 2);
      images.push({ width, height, pixels: numbers.slice(i + 2, i + 2 + width * height) });
      i += 2 + width * height;
    }
    return images;
  }

  // The PNG's pixels in the same ARGB form.
  function pngPixels(file) {
    const raw = spawnSync('convert', [file, '-depth', '8', 'RGBA:-'], { maxBuffer: 1 << 26 });
    assert.equal(raw.status, 0, String(raw.stderr));
    const bytes = raw.stdout;
    const pixels = [];
    for (let i = 0; i < bytes.length; i += 4) {
      pixels.push(((bytes[i + 3] << 24) | (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2]) >>> 0);
    }
    return pixels;
  }

  // The window's 256 px icon, which must be the PNG pixel for pixel.
  function assertLargeIconIs(icons, file) {
    const sizes = icons.map((image) => `${image.width}x${image.height}`).join(', ');
    const large = icons.find((image) => image.width === 256 && image.height === 256);
    assert.ok(large, `sizes: ${sizes}`);
    const expected = pngPixels(file);
    assert.equal(large.pixels.length, expected.length);
    const differing = expected.filter((pixel, i) => pixel !== large.pixels[i]).length;
    assert.equal(differing, 0, `${differing} pixels differ from ${file}`);
  }

  async function openWindow(t, program, dataDirs) {
    const dataHome = temporaryDirectory('mirl-data-');
    const env = { ...appEnvironment({ desktop, bus, dataHome }), XDG_DATA_DIRS: dataDirs };
    const app = spawn(program, [], { env, stdio: 'ignore' });
    const exited = new Promise((resolve) => app.once('exit', (code, signal) => resolve({ code, signal })));
    t.after(async () => {
      if (processAlive(app.pid)) app.kill('SIGKILL');
      await exited;
    });
    onStop(() => processAlive(app.pid) && app.kill('SIGKILL'));
    const window = await waitFor(() => findWindow(desktop), 'the Mirl window');
    const close = async () => {
      app.kill('SIGTERM');
      return exited;
    };
    return { window, close };
  }

  test('opens its window with its icon from the icon theme and the class its entry names', async (t) => {
    const prefix = installTree(temporaryDirectory('mirl-run-'), '/usr');
    const share = join(prefix, 'share');
    const { window, close } = await openWindow(t, join(prefix, 'bin/mirl'), `${share}:/usr/share`);

    const wmClass = run('xprop', ['-notype', '-id', window, 'WM_CLASS'], desktop.env).stdout;
    const [instance, windowClass] = [...wmClass.matchAll(/"([^"]*)"/g)].map((match) => match[1]);
    assert.equal(windowClass, readEntry(join(prefix, entryPath)).StartupWMClass);
    // Wayland's app id and the X instance name both follow the entry's file name.
    assert.equal(instance, appId);

    const icons = windowIcons(window);
    assertLargeIconIs(icons, join(prefix, pngPath));
    // GTK draws the scalable icon at 48 px: only the installed theme has it.
    assert.ok(icons.some((image) => image.width === 48), `sizes: ${icons.map((image) => image.width).join(', ')}`);

    assert.deepEqual(await close(), { code: 0, signal: null });
  });

  test('run from the build folder, shows the same icon built into its module', async (t) => {
    const { window, close } = await openWindow(t, appBinary, '/usr/share');
    assertLargeIconIs(windowIcons(window), join(buildDir, 'packaging', `${appId}.png`));
    assert.deepEqual(await close(), { code: 0, signal: null });
  });
});
