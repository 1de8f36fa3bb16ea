import { describe, expect, test } from 'vitest';
import { useLoadedYamlReader } from '../../testing/yaml-reader-loaded';
import { importView, parseLyricFile } from './lyric-import';

useLoadedYamlReader();

const LRC = '[00:01.00]First\n[00:02.00]Second';
const ENHANCED_LRC = '[00:01.00]<00:01.00>Hel<00:01.40>lo';
const TTML =
  '<tt xmlns="http://www.w3.org/ns/ttml"><body dur="00:10.000"><div>' +
  '<p begin="00:01.000" end="00:02.000"><span begin="00:01.000" end="00:01.500">Hel</span><span begin="00:01.500" end="00:02.000">lo</span></p>' +
  '</div></body></tt>';
const LYRICSFILE = [
  'version: "1.0"',
  'metadata:',
  '  title: Song',
  '  artist: Artist',
  'lines:',
  '  - text: First',
  '    start_ms: 1000',
  '    end_ms: 2000',
].join('\n');

describe('parseLyricFile', () => {
  test.each([
    { name: 'song.lrc', text: LRC, texts: ['First', 'Second'] },
    { name: 'notes.txt', text: LRC, texts: ['First', 'Second'] },
    { name: 'no-extension', text: LRC, texts: ['First', 'Second'] },
    { name: 'SONG.TTML', text: TTML, texts: ['Hello'] },
    { name: 'song.yaml', text: LYRICSFILE, texts: ['First'] },
    { name: 'Song.YML', text: LYRICSFILE, texts: ['First'] },
    // The name decides, not the content: TTML in a .lrc file gives no LRC line.
    { name: 'song.lrc', text: TTML, texts: [] },
  ])('$name is read by its name', ({ name, text, texts }) => {
    expect(parseLyricFile(name, text).map((line) => line.text)).toEqual(texts);
  });

  test('a Lyricsfile whose version is an unquoted 1.0 is refused', () => {
    expect(() => parseLyricFile('song.yaml', LYRICSFILE.replace('"1.0"', '1.0'))).toThrow(
      'Unsupported Lyricsfile version or lines.',
    );
  });

  test('a TTML file that is not TTML is refused', () => {
    expect(() => parseLyricFile('song.ttml', LRC)).toThrow();
  });
});

describe('importView', () => {
  test.each([
    {
      text: Array.from({ length: 12 }, (_, i) => `[00:${String(i + 10)}.00]Line ${i}`).join('\n'),
      syncState: 'IMPORTED \u00b7 LINE SYNC',
      status: 'Loaded 12 timed lines from night.lrc.',
    },
    { text: ENHANCED_LRC, syncState: 'IMPORTED \u00b7 WORD SYNC', status: 'Loaded 1 timed lines from night.lrc.' },
    { text: 'Only words, no times', syncState: 'NO TIMESTAMPS', status: 'No valid timed lines found.' },
  ])('$syncState', ({ text, syncState, status }) => {
    expect(importView(parseLyricFile('night.lrc', text), 'night.lrc')).toEqual({ syncState, status });
  });
});
