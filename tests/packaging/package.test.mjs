// The Debian package as CPack makes it from the build tree: its control fields, exactly the
// installed files under /usr, and an install and removal with dpkg into a folder of the test's
// own, never the machine's system folders.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import {
  appId,
  buildDir,
  execProgram,
  filesBelow,
  installTree,
  layout,
  multiarch,
  readEntry,
  testVariablesIn,
} from './layout.mjs';

const cpack = process.env.CPACK_COMMAND ?? 'cpack';

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 1 << 26, ...options });
  if (result.error) throw result.error;
  return result;
}

function mustRun(command, args, options) {
  const result = run(command, args, options);
  assert.equal(result.status, 0, `${command} ${args.join(' ')}: ${result.stdout}${result.stderr}`);
  return result.stdout;
}

let work;
let deb;

before(() => {
  work = mkdtempSync(join(tmpdir(), 'mirl-package-'));
  // Under the loosest umask, so a folder that takes its rights from it shows.
  mustRun('sh', ['-c', 'umask 000 && exec "$@"', 'sh', cpack, '--config', join(buildDir, 'CPackConfig.cmake'), '-B', join(work, 'out')]);
  const made = readdirSync(join(work, 'out')).filter((name) => name.endsWith('.deb'));
  assert.equal(made.length, 1, made.join(', '));
  deb = join(work, 'out', made[0]);
});

after(() => rmSync(work, { recursive: true, force: true }));

const field = (name) => mustRun('dpkg-deb', ['--field', deb, name]).trim();

test('names the app and the Debian packages it runs on', () => {
  assert.equal(field('Package'), 'mirl');
  assert.equal(field('Version'), '0.1.5');
  assert.equal(field('Architecture'), mustRun('dpkg', ['--print-architecture']).trim());
  assert.equal(field('Description').split('\n')[0], 'A music and lyrics companion');

  const depends = field('Depends')
    .split(',')
    .map((clause) => clause.trim().split(/[\s(]/)[0]);
  for (const name of [
    'libwebkit2gtk-4.1-0',
    'libgtk-3-0',
    'libglib2.0-0',
    'libcurl4',
    'libbrotli1',
    'libstdc++6',
    'libc6',
    'ca-certificates',
  ]) {
    assert.ok(depends.includes(name), `${name} is missing from ${depends.join(', ')}`);
  }
  // Each is a real package of this Debian: the build linked against every one of them.
  const known = run('dpkg-query', ['--show', '--showformat=${Package}\n', ...depends]);
  assert.equal(known.status, 0, known.stderr);
});

test('holds exactly the installed files, under /usr, owned by root', () => {
  const entries = mustRun('dpkg-deb', ['--contents', deb])
    .trim()
    .split('\n')
    .map((line) => {
      const [permissions, owner, , , , path] = line.split(/\s+/);
      return { permissions, owner, path };
    });
  for (const { owner, path } of entries) {
    assert.equal(owner, 'root/root', path);
    assert.ok(path.startsWith('./usr/'), path);
  }
  for (const { permissions, path } of entries.filter((entry) => entry.permissions.startsWith('d'))) {
    assert.equal(permissions, 'drwxr-xr-x', path);
  }
  const files = entries
    .filter(({ permissions }) => permissions.startsWith('-'))
    .map(({ permissions, path }) => ({ path: path.slice('./'.length), permissions }))
    .sort((a, b) => a.path.localeCompare(b.path));
  const modeText = (mode) => (mode === 0o755 ? '-rwxr-xr-x' : '-rw-r--r--');
  assert.deepEqual(
    files,
    layout.map(({ path, mode }) => ({ path: `usr/${path}`, permissions: modeText(mode) })),
  );

  // The same list as an install of the build tree under /usr.
  const installed = filesBelow(join(installTree(join(work, 'install'), '/usr'), '..'));
  assert.deepEqual(
    files.map(({ path }) => path),
    installed.map(({ path }) => path),
  );
});

test('its desktop entry starts the app under /usr and passes desktop-file-validate', () => {
  const unpacked = join(work, 'unpacked');
  mustRun('dpkg-deb', ['--extract', deb, unpacked]);
  const entry = join(unpacked, 'usr/share/applications', `${appId}.desktop`);
  mustRun('desktop-file-validate', [entry]);
  assert.equal(execProgram(readEntry(entry).Exec), '/usr/bin/mirl');
});

test('holds an app built without the variables only tests set', () => {
  const unpacked = join(work, 'unpacked-app');
  mustRun('dpkg-deb', ['--extract', deb, unpacked]);
  for (const file of ['usr/bin/mirl', `usr/lib/${multiarch}/mirl/libmirl-shell.so`]) {
    assert.deepEqual(testVariablesIn(join(unpacked, file)), [], file);
  }
});

// The project has not chosen a licence yet: the copyright file says so and claims none, and
// lintian, which has nothing to say about that, finds no error and is told to overlook nothing.
test('passes lintian without errors and makes no licence claim', () => {
  const result = run('lintian', ['--fail-on', 'error', '--display-level', '>=warning', '--show-overrides', deb]);
  assert.equal(result.status, 0, result.stdout + result.stderr);
  assert.doesNotMatch(result.stdout, /^[EO]: /m);
  const unpacked = join(work, 'unpacked-copyright');
  mustRun('dpkg-deb', ['--extract', deb, unpacked]);
  assert.equal(existsSync(join(unpacked, 'usr/share/lintian')), false);
  const copyright = readFileSync(join(unpacked, 'usr/share/doc/mirl/copyright'), 'utf8');
  assert.deepEqual(
    copyright.split('\n').filter((line) => line.startsWith('License:')),
    ['License: not-yet-chosen'],
  );
  assert.match(copyright, /The licence of Mirl is not yet chosen\./);
});

test('runs no scripts and leaves nothing behind once removed', () => {
  const control = mustRun('dpkg-deb', ['--ctrl-tarfile', deb], { encoding: 'buffer' });
  const members = mustRun('tar', ['--list'], { input: control }).trim().split('\n');
  assert.deepEqual(members.filter((name) => name !== './').sort(), ['./control', './md5sums']);

  // A root of its own with an empty package database; its dependencies are the machine's.
  const root = join(work, 'root');
  const admin = join(root, 'var/lib/dpkg');
  for (const folder of ['info', 'updates', 'triggers']) mkdirSync(join(admin, folder), { recursive: true });
  for (const file of ['status', 'available']) writeFileSync(join(admin, file), '');
  const dpkg = (...args) =>
    mustRun('dpkg', [`--root=${root}`, '--force-depends', '--force-not-root', '--log=/dev/null', ...args]);

  dpkg('--install', deb);
  for (const { path } of layout) assert.ok(existsSync(join(root, 'usr', path)), path);
  assert.match(dpkg('--status', 'mirl'), /^Status: install ok installed$/m);

  dpkg('--purge', 'mirl');
  assert.deepEqual(filesBelow(root).filter(({ path }) => !path.startsWith('var/lib/dpkg/')), []);
  assert.equal(existsSync(join(root, 'usr')), false);
});
