/**
 * Records of every kind a lookup meets, for the lookup's tests: LRCLIB's line,
 * word, plain and instrumental records, and the further sources' labelled ones.
 */
import { record } from '../lyrics/fixtures/sources/records';
import type { LyricLine, LyricRecord } from '../lyrics/model';

const WORD_LINES: LyricLine[] = [
  {
    time: 1,
    end: 2,
    text: 'Hello world',
    words: [
      { time: 1, end: 1.5, text: 'Hello ' },
      { time: 1.5, end: 2, text: 'world' },
    ],
  },
];
const TIMED_LINES: LyricLine[] = [{ time: 1, text: 'Hello world' }];

export const RECORDS = {
  lrclibLine: record({ id: 11, plainLyrics: 'Hello world' }),
  lrclibWord: record({ id: 12, syncedLyrics: '[00:01.00]<00:01.00>Hello <00:01.50>world' }),
  lrclibPlain: record({ id: 13, syncedLyrics: null, plainLyrics: 'Hello world' }),
  lrclibInstrumental: record({ id: 14, syncedLyrics: null, instrumental: true }),
  lrclibOther: record({ id: 15, duration: 230, albumName: 'Live Album' }),
  amllWord: record({ id: -3, syncedLyrics: null, provider: 'AMLL TTML', wordLines: WORD_LINES }),
  liriqoWord: record({
    id: -1000001,
    syncedLyrics: null,
    provider: 'LiriQo \u00b7 Musixmatch',
    wordLines: WORD_LINES,
  }),
  liriqoLine: record({ id: -1000002, syncedLyrics: null, provider: 'LiriQo \u00b7 Genius', wordLines: TIMED_LINES }),
  lrcmuxWord: record({
    id: -1000003,
    syncedLyrics: null,
    provider: 'lrcmux \u00b7 native words',
    wordLines: WORD_LINES,
  }),
} satisfies Record<string, LyricRecord>;
