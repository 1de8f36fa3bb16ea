import { describe, expect, it } from 'vitest';
import type { LyricLine } from '../../lyrics/model';
import { idlePlaceholder, type MediaSession } from '../session/media-session';
import { nextStripChange, stripKey, stripLines } from './strip-lines';

const session: MediaSession = { ...idlePlaceholder(), id: 'demo', title: 'Night Drive', artist: 'The Demo Band', playing: true };

const lines: LyricLine[] = [
  { time: 10, text: 'First line' },
  {
    time: 20,
    text: 'Words that light',
    words: [
      { time: 20, text: 'Words ', end: 21 },
      { time: 21, text: 'that ', end: 22 },
      { time: 22, text: 'light' },
    ],
    translation: 'Des mots qui brillent',
  },
  { time: 30, text: 'Last line', romanisation: 'rasuto', translation: 'Dernière ligne' },
];

describe('what the lyric strip shows', () => {
  it('shows the idle title while nothing is followed', () => {
    expect(stripLines(lines, 25, idlePlaceholder(), false)).toEqual({
      main: 'Play something you love',
      words: [],
      translation: '',
      next: '',
    });
  });

  it('shows the track’s title and artist when it has no timed lines', () => {
    expect(stripLines([], 25, session, true)).toEqual({ main: 'Night Drive', words: [], translation: '', next: 'The Demo Band' });
  });

  it.each([
    ['before the first line: nothing large, the first line next', 5, '', '', 'First line'],
    ['on a line without words', 12, 'First line', '', 'Words that light'],
    ['on a line with a translation', 20.5, 'Words that light', 'Des mots qui brillent', 'Last line'],
    ['on the last line: romanisation above translation, nothing next', 31, 'Last line', 'rasuto\nDernière ligne', ''],
  ])('%s', (_name, time, main, translation, next) => {
    const shown = stripLines(lines, time, session, true);
    expect([shown.main, shown.translation, shown.next]).toEqual([main, translation, next]);
  });

  it.each([
    [20.5, ['now', 'coming', 'coming']],
    [21.5, ['sung', 'now', 'coming']],
    // The last word has no end: it sounds until the line is left.
    [29.9, ['sung', 'sung', 'now']],
  ])('lights the words reached by %f s', (time, states) => {
    expect(stripLines(lines, time, session, true).words.map((word) => word.state)).toEqual(states);
  });

  it('keeps its key while only the time moves within a word, and changes it when a word is reached', () => {
    const key = (time: number) => stripKey(stripLines(lines, time, session, true));
    expect(key(20.2)).toBe(key(20.9));
    expect(key(20.9)).not.toBe(key(21.1));
    expect(key(12)).toBe(key(19.9));
  });
});

describe('when the strip next changes', () => {
  it.each([
    ['before the first line: the first line', 3, 10],
    ['on a line without words: the next line', 12, 20],
    ['on a word: its end', 20.5, 21],
    ['between a word’s end and the next: the next word', 21.5, 22],
    ['on the last word without an end: the next line', 25, 30],
    ['on the last line: never', 31, Number.POSITIVE_INFINITY],
  ])('%s', (_name, time, next) => {
    expect(nextStripChange(lines, time)).toBe(next);
  });

  it('never names a moment at which the strip would look the same', () => {
    for (let time = 0; time < 35; time += 0.25) {
      const change = nextStripChange(lines, time);
      if (!Number.isFinite(change)) continue;
      const shown = (at: number) => stripKey(stripLines(lines, at, session, true));
      expect(shown(change)).not.toBe(shown(time));
    }
  });
});
