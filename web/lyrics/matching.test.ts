import { describe, expect, it } from 'vitest';
import { useLoadedYamlReader } from '../testing/yaml-reader-loaded';
import { artistsMatch, isCloseMatch, matchPenalty, rankCandidates, titlesMatch } from './matching';
import { track, record } from './fixtures/sources/records';

useLoadedYamlReader();

const WORD_TIMED_LRC = '[00:01.00]<00:01.00>Hello <00:01.50>world<00:02.00>';

describe('titlesMatch', () => {
  it.each([
    ['Song (Official Video)', 'Song', true],
    ['Song (Live)', 'Song', false],
    ['Song (Live)', 'Song (Remix)', false],
    ['Song (Live)', 'Song [Live]', true],
    ['Song - Live', 'Song (Live)', false],
    ['Song (Remastered)', 'Song', false],
    ['Beyoncé Song', 'BEYONCE SONG', true],
    ['Song', 'Other Song', false],
  ])('%s / %s → %s', (a, b, expected) => {
    expect(titlesMatch(a, b)).toBe(expected);
    expect(titlesMatch(b, a)).toBe(expected);
  });
});

describe('artistsMatch', () => {
  it.each([
    ['', 'Artist', false],
    ['   ', 'Artist', false],
    ['Artist feat. Guest', 'Artist', true],
    ['Artist - Topic', 'ARTIST', true],
    ['AC/DC', 'AC DC', true],
    ['Artist & Guest', 'Artist x Other', true],
    ['Artist', 'Other', false],
  ])('%s / %s → %s', (a, b, expected) => {
    expect(artistsMatch(a, b)).toBe(expected);
  });
});

describe('isCloseMatch', () => {
  it.each([
    ['lengths 2 s apart', track({ duration: 200 }), record({ duration: 202 }), true],
    ['lengths 2.5 s apart', track({ duration: 200 }), record({ duration: 197.5 }), false],
    ['a decorated title and a featured guest', track({ title: 'Song (Official Video)', artist: 'Artist feat. Guest', duration: 215.5 }), record({ duration: 214 }), true],
    ['a live take for the studio title', track(), record({ trackName: 'Song (Live)' }), false],
    [
      'unknown length: the whole artist must agree',
      track({ title: 'Song (Official Video)', artist: 'Artist feat. Guest', duration: 0 }),
      record({ duration: 321 }),
      false,
    ],
    [
      'unknown length: decoration-free title and whole artist agree',
      track({ title: 'Song (Official Video)', artist: 'Artist feat. Guest', duration: 0 }),
      record({ artistName: 'ARTIST FEAT GUEST', duration: 321 }),
      true,
    ],
    ['unknown length: a differently bracketed title', track({ title: 'Song (Live)', duration: 0 }), record({ trackName: 'Song [Live]' }), true],
  ])('%s → %s', (_name, playing, candidate, expected) => {
    expect(isCloseMatch(playing, candidate)).toBe(expected);
  });
});

describe('matchPenalty', () => {
  it.each([
    ['same length and title', track(), record(), 0],
    ['1.5 s longer', track(), record({ duration: 201.5 }), 15],
    ['a differently written title', track({ title: 'Song!' }), record({ trackName: 'Song (Remastered 2011)', duration: 200 }), 3],
    ['the same album', track({ album: 'Album' }), record({ albumName: 'ALBUM' }), -2],
    ['unknown length ignores the length', track({ duration: 0 }), record({ duration: 300 }), 0],
  ])('%s → %s', (_name, playing, candidate, expected) => {
    expect(matchPenalty(playing, candidate)).toBeCloseTo(expected, 9);
  });
});

describe('rankCandidates', () => {
  it('puts the word-timed close match ahead of a line-timed one with a smaller penalty', () => {
    const lineTimed = record({ id: 5 });
    const wordTimed = record({ id: 9, duration: 201, syncedLyrics: WORD_TIMED_LRC });
    expect(rankCandidates(track(), [lineTimed, wordTimed]).map((r) => r.id)).toEqual([9, 5]);
  });

  it('puts a close match with lines ahead of one with plain lyrics only', () => {
    const plainOnly = record({ id: 1, syncedLyrics: null, plainLyrics: 'Hello world' });
    const timed = record({ id: 2, duration: 201 });
    expect(rankCandidates(track(), [plainOnly, timed]).map((r) => r.id)).toEqual([2, 1]);
  });

  it('orders by penalty and then by ascending id', () => {
    const ranked = rankCandidates(track({ title: 'Song (Official Video)', album: 'Album' }), [
      record({ id: 30 }),
      record({ id: 0, duration: 201 }),
      record({ id: 10 }),
      record({ id: 40, albumName: 'Album', duration: 200.1 }),
      record({ id: 20 }),
    ]);
    expect(ranked.map((r) => r.id)).toEqual([40, 10, 20, 30, 0]);
  });

  it('lets a word-timed record that is not a close match gain nothing', () => {
    const farWordTimed = record({ id: 1, duration: 260, syncedLyrics: WORD_TIMED_LRC });
    const lineTimed = record({ id: 2 });
    expect(rankCandidates(track(), [farWordTimed, lineTimed]).map((r) => r.id)).toEqual([2, 1]);
  });

  it('drops other versions, other artists and records with nothing to show', () => {
    const ranked = rankCandidates(track(), [
      record({ id: 1, trackName: 'Song (Live)' }),
      record({ id: 2, trackName: 'Song (Remastered)' }),
      record({ id: 3, artistName: 'Someone Else' }),
      record({ id: 4, syncedLyrics: '  ', plainLyrics: ' \n' }),
      record({ id: 5, syncedLyrics: null, instrumental: true }),
      record({ id: 6, syncedLyrics: null, lyricsfile: 'version: "1.0"\nlines: []\n' }),
      record({ id: 7, duration: 400 }),
    ]);
    expect(ranked.map((r) => r.id)).toEqual([5, 6, 7]);
  });
});
