// The lyric library end to end: the real window keeps what it found in the web view's IndexedDB,
// inside the app's private data folder, and after a restart with that folder shows it again
// without asking any service. Each start gets fresh fakes, so a request from a restarted app
// would be seen in their log.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';

import {
  click,
  demoPlayerBinary,
  demoSong,
  onStop,
  seekDemoPlayer,
  startApp,
  startDemoPlayer,
  startDesktop,
  startSessionBus,
  stopAll,
  temporaryDirectory,
  text,
  waitFor,
  waitForText,
} from './harness.mjs';
import { startLyricServices } from '../fakes/lyric-services.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const screenshots = join(here, '..', '..', 'out', 'e2e');
const TRACK_ID = '/org/mirl/track/1';
const FROM_LIBRARY = 'From your lyric library.';

const lrc = (lines) =>
  lines
    .map(([seconds, text]) => `[${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}.00]${text}`)
    .join('\n');

const recordOf = (id, albumName, duration, lines) => ({
  id,
  trackName: 'Song',
  artistName: 'Artist',
  albumName,
  duration,
  instrumental: false,
  plainLyrics: lines.map(([, text]) => text).join('\n'),
  syncedLyrics: lrc(lines),
});
const RECORD = recordOf(501, 'Album', 180, [
  [5, 'Near the start'],
  [60, 'In the middle'],
  [120, 'Toward the end'],
]);
// The same song at another length, with words of its own: listed, but no close match.
const OTHER_RECORDING = recordOf(502, 'Live Album', 200, [
  [5, 'Live at the start'],
  [60, 'Live in the middle'],
  [120, 'Live toward the end'],
]);

const seek = (bus, seconds) => seekDemoPlayer(bus, TRACK_ID, seconds);

// The library's entries as the page's own IndexedDB holds them: [key, choice, record id].
function libraryEntries(app) {
  return app.executeAsync(`
    const opening = indexedDB.open('mirl-lyric-library');
    opening.onerror = () => done({ error: String(opening.error) });
    opening.onsuccess = () => {
      const database = opening.result;
      if (!database.objectStoreNames.contains('entries')) { database.close(); done([]); return; }
      const all = database.transaction('entries').objectStore('entries').getAll();
      all.onsuccess = () => {
        database.close();
        done(all.result.map((row) => [row.key, row.choice ?? row.kind, row.record?.id ?? null]));
      };
      all.onerror = () => done({ error: String(all.error) });
    };`);
}

const waitForEntries = (app, expected) =>
  waitFor(
    async () => JSON.stringify(await libraryEntries(app)) === JSON.stringify(expected),
    `the library to hold ${JSON.stringify(expected)}`,
  ).catch(async (error) => {
    throw new Error(`${error.message}; it holds ${JSON.stringify(await libraryEntries(app))}`);
  });

describe('the lyric library across restarts', { skip: !demoPlayerBinary && 'no demo player built' }, () => {
  let desktop;
  let bus;
  let dataHome;

  // The app on the shared data folder, with fakes of its own that know `known` recordings.
  async function start(known) {
    const services = await startLyricServices();
    onStop(() => services.close());
    if (known) {
      services.answers.lrclibExact = RECORD;
      services.answers.lrclibSearch = [RECORD, OTHER_RECORDING];
    }
    const app = await startApp({ desktop, bus, dataHome, extra: services.environment() });
    return { app, services };
  }

  // A restarted app shows the kept lyrics with no request made, and at 65 s the line of 60 s.
  async function expectFromLibrary({ app, services }, { selected, line }) {
    await waitForText(app, '#status', FROM_LIBRARY);
    assert.equal(await text(app, '#sync-label'), 'LRCLIB \u00b7 LINE SYNC');
    assert.equal(await app.execute('return document.querySelector("#lyric-matches").value'), selected);
    seek(bus, 65);
    await waitForText(app, '#lyric-stack .lyric.current', line);
    assert.deepEqual(services.requests, []);
  }

  async function stop({ app, services }) {
    await app.stop();
    await services.close();
  }

  before(async () => {
    desktop = await startDesktop();
    mkdirSync(screenshots, { recursive: true });
    bus = await startSessionBus();
    await startDemoPlayer(bus, demoSong({ position: 10, status: 'Playing', trackId: TRACK_ID }));
    dataHome = temporaryDirectory('mirl-e2e-library-');
  });

  after(stopAll);

  test('found once, the lyrics are shown after a restart with no request made', async () => {
    const first = await start(true);
    await waitForText(first.app, '#sync-label', 'LRCLIB \u00b7 LINE SYNC');
    assert.ok(first.services.requestsTo('lrclib').length > 0);
    await waitForEntries(first.app, [['["Song","Artist","Album"]', 'automatic', 501]]);
    await stop(first);

    const second = await start(false);
    await expectFromLibrary(second, { selected: '501', line: 'In the middle' });
    await second.app.screenshot(join(screenshots, 'library-after-restart.png'));
    await stop(second);
  });

  test('a recording picked in the chooser is the one shown after a restart', async () => {
    const first = await start(false);
    await waitForText(first.app, '#status', FROM_LIBRARY);
    await click(first.app, '#nav-connections');
    await click(first.app, '#lyric-matches option[value="502"]');
    await waitForText(
      first.app,
      '#status',
      'Manually selected: Song \u00b7 Artist (3:20). Only line timing available for this recording. Timing may differ.',
    );
    await waitForEntries(first.app, [['["Song","Artist","Album"]', 'picked', 502]]);
    await stop(first);

    const second = await start(false);
    await expectFromLibrary(second, { selected: '502', line: 'Live in the middle' });
    await stop(second);
  });
});
