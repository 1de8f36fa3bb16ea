import { describe, expect, test } from 'vitest';
import { useLoadedYamlReader } from '../testing/yaml-reader-loaded';
import { chooseLyricLines, findLineIndex, hasWordTimings, type LyricTexts } from './lines';
import type { LyricLine } from './model';

useLoadedYamlReader();

describe('findLineIndex', () => {
  const lines = [0, 5, 5, 9].map((time) => ({ time }));
  test.each<[readonly { time: number }[], number, number]>([
    [lines, 5, 2],
    [lines, 4.99, 0],
    [lines, 0, 0],
    [lines, 9, 3],
    [lines, 100, 3],
    [lines, -1, -1],
    [lines, Number.NaN, -1],
    [lines, Number.POSITIVE_INFINITY, 3],
    [[], 3, -1],
    [[{ time: 2 }], 2, 0],
    [[{ time: 2 }], 1.99, -1],
    [[1, 1, 1, 1, 1].map((time) => ({ time })), 1, 4],
  ])('over %j at %d gives %d', (items, position, index) => {
    expect(findLineIndex(items, position)).toBe(index);
  });

  test('agrees with a linear scan on a long list with runs of equal times', () => {
    const items = Array.from({ length: 1000 }, (_, i) => ({ time: Math.floor(i / 3) }));
    for (let position = -1; position <= 340; position += 0.5) {
      let expected = -1;
      items.forEach((item, i) => {
        if (item.time <= position) expected = i;
      });
      expect(findLineIndex(items, position)).toBe(expected);
    }
  });
});

const LRC_LINES = '[00:01.00]Plain line\n[00:02.00]Second';
const LRC_WORDS = '[00:01.00]<00:01.00>Word <00:01.50>line<00:02.00>';
const LYRICSFILE_LINES = 'version: "1.0"\nlines:\n  - {text: From file, start_ms: 1000}\n';
const LYRICSFILE_WORDS =
  'version: "1.0"\nlines:\n  - {text: ab, start_ms: 1000, words: [{text: a, start_ms: 1000}, {text: b, start_ms: 1200}]}\n';

describe('chooseLyricLines', () => {
  test.each<[string, LyricTexts, string, boolean]>([
    ['a Lyricsfile with words over line-only LRC', { syncedLyrics: LRC_LINES, lyricsfile: LYRICSFILE_WORDS }, 'ab', true],
    ['a line-only Lyricsfile over line-only LRC', { syncedLyrics: LRC_LINES, lyricsfile: LYRICSFILE_LINES }, 'From file', false],
    ['word-stamped LRC over a Lyricsfile without words', { syncedLyrics: LRC_WORDS, lyricsfile: LYRICSFILE_LINES }, 'Word line', true],
    ['a Lyricsfile with words over word-stamped LRC', { syncedLyrics: LRC_WORDS, lyricsfile: LYRICSFILE_WORDS }, 'ab', true],
    ['LRC when the Lyricsfile cannot be read', { syncedLyrics: LRC_LINES, lyricsfile: 'lines: [' }, 'Plain line', false],
    ['LRC when the Lyricsfile has a wrong version', { syncedLyrics: LRC_LINES, lyricsfile: 'version: 1.0\nlines: []\n' }, 'Plain line', false],
    ['LRC when the Lyricsfile has no lines', { syncedLyrics: LRC_LINES, lyricsfile: 'version: "1.0"\nlines: []\n' }, 'Plain line', false],
    ['LRC when there is no Lyricsfile', { syncedLyrics: LRC_WORDS, lyricsfile: '' }, 'Word line', true],
    ['the Lyricsfile when there is no LRC', { syncedLyrics: null, lyricsfile: LYRICSFILE_LINES }, 'From file', false],
  ])('shows %s', (_name, record, firstText, words) => {
    expect(chooseLyricLines(record)[0]?.text).toBe(firstText);
    expect(hasWordTimings(record)).toBe(words);
  });

  test('ready-made word lines win outright and come back unchanged, even an empty list', () => {
    const wordLines: LyricLine[] = [{ time: 3, text: 'ready', words: [{ time: 3, text: 'ready' }] }];
    const record = { syncedLyrics: LRC_WORDS, lyricsfile: LYRICSFILE_WORDS, wordLines };
    expect(chooseLyricLines(record)).toBe(wordLines);
    const empty: LyricLine[] = [];
    expect(chooseLyricLines({ ...record, wordLines: empty })).toBe(empty);
    expect(hasWordTimings({ ...record, wordLines: empty })).toBe(false);
  });

  test('no timed text gives no lines', () => {
    expect(chooseLyricLines({ syncedLyrics: '', plainLyrics: 'untimed' } as LyricTexts)).toEqual([]);
    expect(chooseLyricLines({})).toEqual([]);
  });

  test('an empty word list does not count as word timing', () => {
    const record = { wordLines: [{ time: 0, text: 'x', words: [] }] };
    expect(hasWordTimings(record)).toBe(false);
  });
});
