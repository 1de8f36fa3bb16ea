import { describe, expect, it } from 'vitest';
import { betterLyricsRecord, lrcmuxRecord } from './catalogs';
import { lineEndingAt, ttmlDocument } from './fixtures/sources/ttml-documents';
import type { TrackQuery } from './model';
import { track as baseTrack } from './fixtures/sources/records';

function track(overrides: Partial<TrackQuery> = {}): TrackQuery {
  return baseTrack({ album: 'Album', ...overrides });
}

const WORD_LINES = [
  { text: 'Hello world', start: 1000, end: 2000, words: [{ text: 'Hello', start: 1000, end: 1500 }, { text: 'world', start: 1500, end: 2000 }] },
];

function lrcmux(overrides: Record<string, unknown> = {}) {
  return {
    track: { title: 'Song', artist: 'Artist', duration: 201 },
    meta: { level: 'word', source: { name: 'Upstream', id: 'up' } },
    lines: WORD_LINES,
    ...overrides,
  };
}

describe('lrcmuxRecord', () => {
  it('answers the recording lrcmux names, with its word lines', () => {
    const record = lrcmuxRecord(lrcmux(), track());
    expect(record).toMatchObject({
      id: -1000003,
      trackName: 'Song',
      artistName: 'Artist',
      albumName: '',
      duration: 201,
      instrumental: false,
      syncedLyrics: null,
      provider: 'lrcmux \u00b7 Upstream',
    });
    expect(record?.wordLines?.[0]?.words).toHaveLength(2);
  });

  it.each([
    [{ name: '', id: 'up' }, 'lrcmux \u00b7 up'],
    [{ id: 12 }, 'lrcmux \u00b7 12'],
    [undefined, 'lrcmux \u00b7 native words'],
  ])('labels the source %o as %s', (source, label) => {
    expect(lrcmuxRecord(lrcmux({ meta: { level: 'word', source } }), track())?.provider).toBe(label);
  });

  it.each([
    ['line level', lrcmux({ meta: { level: 'line' } })],
    ['another recording', lrcmux({ track: { title: 'Song (Remix)', artist: 'Artist', duration: 200 } })],
    ['a length that is text', lrcmux({ track: { title: 'Song', artist: 'Artist', duration: '200' } })],
    ['lines without words', lrcmux({ lines: [{ text: 'Hello', start: 1000, end: 2000 }] })],
    ['no track', lrcmux({ track: null })],
    ['no object at all', null],
  ])('answers none for %s', (_name, answer) => {
    expect(lrcmuxRecord(answer, track())).toBeNull();
  });
});

describe('betterLyricsRecord', () => {
  const fitting = ttmlDocument([lineEndingAt(150)], 201);

  it('answers the track itself with the document lines', () => {
    const record = betterLyricsRecord({ ttml: fitting, score: 0.9 }, track());
    expect(record).toMatchObject({
      id: -1000004,
      trackName: 'Song',
      artistName: 'Artist',
      albumName: 'Album',
      duration: 200,
      provider: 'Better Lyrics \u00b7 TTML',
    });
    expect(record?.wordLines).toHaveLength(1);
  });

  it.each([
    ['no score', { ttml: fitting }, track(), true],
    ['a score of 0.85', { ttml: fitting, score: 0.85 }, track(), false],
    ['a score that is no number', { ttml: fitting, score: null }, track(), false],
    ['an unknown track length', { ttml: fitting }, track({ duration: 0 }), false],
    ['a document 2 s longer', { ttml: ttmlDocument([lineEndingAt(150)], 202) }, track(), true],
    ['a document 2.5 s longer', { ttml: ttmlDocument([lineEndingAt(150)], 202.5) }, track(), false],
    ['a line 2 s after the end', { ttml: ttmlDocument([lineEndingAt(202)]) }, track(), true],
    ['a line 2.5 s after the end', { ttml: ttmlDocument([lineEndingAt(202.5)]) }, track(), false],
    ['a line 1.5 s after the end', { ttml: ttmlDocument([lineEndingAt(201.5)]) }, track(), true],
    ['no word-timed line', { ttml: ttmlDocument([]) }, track(), false],
    ['no TTML text', { lyrics: fitting }, track(), false],
  ])('%s: answers a record %s', (_name, answer, playing, found) => {
    expect(betterLyricsRecord(answer, playing) !== null).toBe(found);
  });

  it("fails with the TTML reader's error for a document it refuses", () => {
    expect(() => betterLyricsRecord({ ttml: '<!DOCTYPE x><tt/>' }, track())).toThrow('Unsupported TTML document.');
  });
});
