/**
 * The YAML library is loaded on demand, so these cases start from a page
 * whose reader was never loaded: each takes a fresh copy of the modules, and
 * a Lyricsfile from any of the app's paths must still be read.
 */
import { beforeEach, describe, expect, test, vi } from 'vitest';

const WORD_LYRICSFILE = [
  'version: "1.0"',
  'lines:',
  '  - text: Hello world',
  '    start_ms: 1000',
  '    end_ms: 2000',
  '    words:',
  '      - {text: "Hello ", start_ms: 1000, end_ms: 1500}',
  '      - {text: world, start_ms: 1500, end_ms: 2000}',
  '',
].join('\n');

async function freshModules() {
  vi.resetModules();
  const page = await import('./fixtures/lookup-page');
  const reader = await import('../../lyrics/yaml-reader');
  const { settle, settleUntil } = await import('../../lyrics/fixtures/sources/fakes');
  const { record } = await import('../../lyrics/fixtures/sources/records');
  return { ...page, ...reader, settle, settleUntil, record };
}

beforeEach(() => {
  localStorage.clear();
});

describe('a Lyricsfile met before its reader was loaded', () => {
  test('starts unloaded, so a parse before the load fails rather than guess', async () => {
    const { yamlLibrary, loadYamlReader } = await freshModules();
    expect(() => yamlLibrary()).toThrow('The Lyricsfile reader is not loaded.');
    await loadYamlReader();
    expect(typeof yamlLibrary().parseDocument).toBe('function');
  });

  test('from the user’s own files is read and shown', async () => {
    const { FakeLocalHost, startPage, session, shown } = await freshModules();
    const local = new FakeLocalHost();
    const page = startPage({ local });
    const run = page.lookup.lookUpLyrics(session());
    local.answer({ origin: 'folder', name: 'Artist - Song.yaml', format: 'lyricsfile', text: WORD_LYRICSFILE });
    await run;
    expect(shown(page)).toMatchObject({ sync: 'LOCAL FILE \u00b7 WORD TIMINGS', lines: ['Hello world'] });
  });

  test('from LRCLIB is read: no source is asked before the reader is in', async () => {
    const { startPage, session, shown, answer, asked, settle, settleUntil, record, loadYamlReader } = await freshModules();
    const page = startPage({ insideShell: false });
    const run = page.lookup.lookUpLyrics(session());
    await settle();
    expect(page.lrclib.calls).toHaveLength(0);
    // The run's own load; awaiting it here only lets the test go on once it is in.
    await loadYamlReader();
    await asked(page);
    const fromFile = record({ id: 21, syncedLyrics: null, lyricsfile: WORD_LYRICSFILE });
    page.lrclib.last().answer(answer(fromFile));
    page.liriqo.last().answer(null);
    page.amll.last().answer(null);
    await settleUntil(() => shown(page).lines.length > 0);
    await run;
    expect(shown(page)).toMatchObject({ sync: 'LRCLIB \u00b7 WORD TIMINGS', lines: ['Hello world'] });
  });

  test('in an imported file is read and shown', async () => {
    const { startPage, importFile, shown } = await freshModules();
    const page = startPage();
    await importFile(page, 'Song.yaml', WORD_LYRICSFILE);
    expect(shown(page)).toMatchObject({ sync: 'IMPORTED \u00b7 WORD SYNC', lines: ['Hello world'] });
  });
});
