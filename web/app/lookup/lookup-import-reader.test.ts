import { beforeEach, describe, expect, test, vi } from 'vitest';
import { importFile, shown, startPage } from './fixtures/lookup-page';

// The YAML reader's chunk can fail to load (a damaged install, a page left open across an
// update). Only a Lyricsfile needs it; every other file must import without it.
vi.mock('../../lyrics/yaml-reader', () => ({
  loadYamlReader: () => Promise.reject(new TypeError('Importing a module script failed.')),
  yamlLibrary: () => {
    throw new Error('The Lyricsfile reader is not loaded.');
  },
}));

beforeEach(() => {
  localStorage.clear();
});

const WORD_TTML =
  '<tt xmlns="http://www.w3.org/ns/ttml"><body><div><p begin="10s" end="12s">' +
  '<span begin="10s" end="11s">First</span> <span begin="11s" end="12s">line</span></p></div></body></tt>';

describe('importLyricsFile while the YAML reader cannot load', () => {
  test.each([
    { name: 'night.lrc', text: '[00:10.00]First line\n[00:12.00]Second line\n', lines: ['First line', 'Second line'] },
    { name: 'night.ttml', text: WORD_TTML, lines: ['First line'] },
  ])('$name imports without the reader', async ({ name, text, lines }) => {
    const page = startPage();
    await importFile(page, name, text);
    expect(shown(page).lines).toEqual(lines);
    expect(shown(page).status).not.toContain('module');
  });

  test('a Lyricsfile says the load failed and keeps the shown lyrics', async () => {
    const page = startPage();
    await importFile(page, 'night.lrc', '[00:10.00]First line\n');
    await importFile(page, 'night.yaml', 'version: "1.0"\nlines: []\n');
    expect(shown(page)).toMatchObject({
      status: 'TypeError: Importing a module script failed.',
      lines: ['First line'],
    });
  });
});
