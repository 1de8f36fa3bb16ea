// What an install of Mirl lays down, and helpers to install a build tree into a folder of the
// test's own (never the machine's system folders) and read back what landed there.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { spawnSync } from 'node:child_process';

export const buildDir = process.env.MIRL_BUILD_DIR;
export const cmake = process.env.CMAKE_COMMAND ?? 'cmake';

export const appId = 'com.mirl.desktop';
export const brandWave = 'M3 23C13 23 14 7 23 7S36 26 44 26 53 10 61 9';

// Debian keeps a package's private libraries under the platform's library folder.
export const multiarch = spawnSync('gcc', ['-print-multiarch'], { encoding: 'utf8' }).stdout.trim();

// Every file below the prefix, with its permissions.
export const layout = [
  { path: 'bin/mirl', mode: 0o755 },
  { path: `lib/${multiarch}/mirl/libmirl-shell.so`, mode: 0o644 },
  { path: `share/applications/${appId}.desktop`, mode: 0o644 },
  { path: 'share/doc/mirl/changelog.gz', mode: 0o644 },
  { path: 'share/doc/mirl/copyright', mode: 0o644 },
  { path: `share/icons/hicolor/256x256/apps/${appId}.png`, mode: 0o644 },
  { path: `share/icons/hicolor/scalable/apps/${appId}.svg`, mode: 0o644 },
  { path: `share/metainfo/${appId}.metainfo.xml`, mode: 0o644 },
];

// The test variables of host/test_overrides.h: an installed app holds none of their names.
export const testVariables = [
  'MIRL_TEST_CA_FILE',
  'MIRL_TEST_CATALOG_LRCMUX',
  'MIRL_TEST_CATALOG_BETTERLYRICS',
  'MIRL_TEST_SERVICE_LRCLIB',
  'MIRL_TEST_SERVICE_AMLL',
  'MIRL_TEST_SERVICE_LIRIQO',
  'MIRL_ALLOW_AUTOMATION',
  'MIRL_TEST_HOLD_LOAD',
  'MIRL_TEST_BUBBLEWRAP',
  'MIRL_TEST_QUIET_ROOT',
];

// The names of `testVariables` that a file holds, and any other "MIRL_TEST" text.
export function testVariablesIn(file) {
  const bytes = readFileSync(file);
  return [...testVariables, 'MIRL_TEST'].filter((name) => bytes.includes(name));
}

// Installs the build tree the way `make install` does, under `prefix` inside `destdir`, with the
// installing user's `umask` when one is given.
export function installTree(destdir, prefix, { umask } = {}) {
  const install = [cmake, '--install', buildDir, '--prefix', prefix];
  const [command, args] =
    umask === undefined ? [install[0], install.slice(1)] : ['sh', ['-c', `umask ${umask} && exec "$@"`, 'sh', ...install]];
  const result = spawnSync(command, args, {
    env: { ...process.env, DESTDIR: destdir },
    encoding: 'utf8',
  });
  if (result.status !== 0) {
    throw new Error(`install into ${destdir} failed: ${result.stdout}${result.stderr}`);
  }
  return join(destdir, prefix);
}

// The folders below `root`, itself left out, sorted, as {path, mode} with paths relative to it.
export function foldersBelow(root) {
  const found = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      if (!entry.isDirectory()) continue;
      const path = join(folder, entry.name);
      found.push({ path: relative(root, path), mode: statSync(path).mode & 0o7777 });
      walk(path);
    }
  };
  walk(root);
  return found.sort((a, b) => a.path.localeCompare(b.path));
}

// The files (not folders) below `root`, sorted, as {path, mode} with paths relative to it.
export function filesBelow(root) {
  const found = [];
  const walk = (folder) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else found.push({ path: relative(root, path), mode: statSync(path).mode & 0o7777 });
    }
  };
  walk(root);
  return found.sort((a, b) => a.path.localeCompare(b.path));
}

// The keys of a desktop entry's [Desktop Entry] group.
export function readEntry(file) {
  const entry = {};
  let inGroup = false;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (line.startsWith('[')) inGroup = line === '[Desktop Entry]';
    const match = /^([A-Za-z0-9-]+)=(.*)$/.exec(line);
    if (inGroup && match) entry[match[1]] = match[2];
  }
  return entry;
}

// The program that an Exec value starts, read by the entry's rules: first the string escapes
// of the value, then the quoting of the command line.
export function execProgram(exec) {
  const value = exec.replace(/\\([\\sntr])/g, (_, c) => ({ '\\': '\\', s: ' ', n: '\n', t: '\t', r: '\r' })[c]);
  if (!value.startsWith('"')) return value.split(' ')[0].replaceAll('%%', '%');
  let program = '';
  for (let i = 1; i < value.length; i += 1) {
    if (value[i] === '"') return program.replaceAll('%%', '%');
    if (value[i] === '\\') i += 1;
    program += value[i];
  }
  throw new Error(`unterminated quote in Exec=${exec}`);
}

// Width and height from a PNG's header.
export function pngSize(file) {
  const header = readFileSync(file);
  return { width: header.readUInt32BE(16), height: header.readUInt32BE(20) };
}
