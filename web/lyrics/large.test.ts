import { describe, expect, test } from 'vitest';
import { useLoadedYamlReader } from '../testing/yaml-reader-loaded';
import { largeLrc, largeLyricsfile, largeTtml } from './fixtures/large.fixtures';
import { parseLrc } from './lrc';
import { parseLyricsfile } from './lyricsfile';
import { parseTtml } from './ttml';

useLoadedYamlReader();

// Sizes only: how fast these parse belongs to the benchmarks. The generous
// limit only keeps a slow, shared machine from failing a correct parse.
describe('inputs near the size caps parse whole', { timeout: 120_000 }, () => {
  test('a 2 MB enhanced LRC', () => {
    const { text, lines } = largeLrc();
    expect(text.length).toBeGreaterThan(1_990_000);
    const parsed = parseLrc(text);
    expect(parsed).toHaveLength(lines);
    expect(parsed.at(-1)?.words).toHaveLength(4);
  });

  test('a 2 MB TTML document', () => {
    const { text, lines } = largeTtml();
    expect(text.length).toBeGreaterThan(1_990_000);
    expect(text.length).toBeLessThanOrEqual(2_000_000);
    const parsed = parseTtml(text);
    expect(parsed.lines).toHaveLength(lines);
    expect(parsed.lines.at(-1)?.words?.map((w) => w.text)).toEqual(['Hello', 'line', String(lines - 1)]);
    expect(parsed.duration).toBe(99999);
  });

  test('a Lyricsfile at the 10,000-line cap', () => {
    const { text, lines } = largeLyricsfile();
    expect(text.length).toBeLessThanOrEqual(2_000_000);
    const parsed = parseLyricsfile(text);
    expect(parsed).toHaveLength(lines);
    expect(parsed.every((line) => line.words?.length === 3)).toBe(true);
  });
});
