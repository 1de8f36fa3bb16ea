import { describe, expect, it } from 'vitest';
import { baseTitle, normalizeText, primaryArtist, stripTitleDecorations, versionTags } from './normalize';

describe('normalizeText', () => {
  it.each([
    ['Beyoncé', 'beyonce'],
    ['BEYONCE', 'beyonce'],
    ['AC/DC', 'ac dc'],
    ['Tom &amp; Jerry', 'tom and jerry'],
    ['Tom & Jerry', 'tom jerry'],
    ['  Hello,   World!! ', 'hello world'],
    ['ＡＢＣ ①', 'abc 1'],
    ['Björk — Jóga', 'bjork joga'],
    ['夜に駆ける', '夜に駆ける'],
    ['Ölüdeniz İstanbul', 'oludeniz istanbul'],
  ])('%s → %s', (input, expected) => {
    expect(normalizeText(input)).toBe(expected);
  });
});

describe('stripTitleDecorations', () => {
  it.each([
    ['Song (Official Music Video)', 'Song'],
    ['Song (Official Video)', 'Song'],
    ['Song [Official Audio]', 'Song'],
    ['Song (Official Lyric Video)', 'Song'],
    ['Song - Lyrics', 'Song'],
    ['Song | Official Music Audio', 'Song'],
    ['Song -lyric video  ', 'Song'],
    ['Song (HD) [4K]', 'Song'],
    ['Song (HDR)', 'Song'],
    ['Song (Lyrical)', 'Song'],
    ['Song (Visualizer]', 'Song'],
    ['Song (Live)', 'Song (Live)'],
    ['Song (Shadow)', 'Song (Shadow)'],
    ['Song (Official Videos Compilation)', 'Song'],
    ['Song - Official Videos', 'Song - Official Videos'],
    ['Song - Live', 'Song - Live'],
    ['Song (Remastered) - Lyric Video', 'Song (Remastered)'],
    ['Song (Official  Video)', 'Song (Official  Video)'],
  ])('%s → %s', (input, expected) => {
    expect(stripTitleDecorations(input)).toBe(expected);
  });
});

describe('baseTitle', () => {
  it.each([
    ['Song (Live) [Remastered]', 'Song'],
    ['Song (Official Video)', 'Song'],
    ['Song - Live', 'Song - Live'],
    ['Song (feat. Guest) - Lyrics', 'Song'],
  ])('%s → %s', (input, expected) => {
    expect(baseTitle(input)).toBe(expected);
  });
});

describe('primaryArtist', () => {
  it.each([
    ['Artist feat. Guest', 'Artist'],
    ['Artist FEAT Guest', 'Artist'],
    ['Artist ft. Guest', 'Artist'],
    ['Artist featuring Guest', 'Artist'],
    ['Artist & Guest', 'Artist'],
    ['Artist&Guest', 'Artist'],
    ['Artist x Guest', 'Artist'],
    ['Artist and Guest', 'Artist'],
    ['Artist, Guest; Other', 'Artist'],
    ['Artist - Topic', 'Artist'],
    ['Artist-topic', 'Artist'],
    ['Xavier Rudd', 'Xavier Rudd'],
    ['Max Andersen', 'Max Andersen'],
    ['Artist feat.Guest', 'Artist feat.Guest'],
  ])('%s → %s', (input, expected) => {
    expect(primaryArtist(input)).toBe(expected);
  });
});

describe('versionTags', () => {
  it.each([
    ['Song', ''],
    ['Song (Remastered)', 'remastered'],
    ['Song (Remaster)', 'remaster'],
    ['Song (Live) - Live Edit', 'edit|live|live'],
    ['Song (Slowed + Reverb)', 'reverb|slowed'],
    ['Delivery Man (Coverage)', ''],
    ['Song (LIVE)', 'live'],
  ])('%s → %s', (input, expected) => {
    expect(versionTags(input)).toBe(expected);
  });
});
