import { describe, expect, it } from 'vitest';
import { formatLibrarySize, libraryStatsText } from './library-size';

describe('formatLibrarySize', () => {
  it.each([
    [0, '0 kB'],
    [1, '1 kB'],
    [999, '1 kB'],
    [1000, '1 kB'],
    [1001, '2 kB'],
    [48_000, '48 kB'],
    [47_200, '48 kB'],
    [998_999, '999 kB'],
    [999_001, '1.0 MB'],
    [1_000_000, '1.0 MB'],
    [1_049_999, '1.0 MB'],
    [1_050_000, '1.1 MB'],
    [12_345_678, '12.3 MB'],
    [250_000_000, '250.0 MB'],
  ])('%d bytes read "%s"', (bytes, text) => {
    expect(formatLibrarySize(bytes)).toBe(text);
  });
});

describe('libraryStatsText', () => {
  it.each([
    [{ count: 0, bytes: 0 }, '0 tracks \u00b7 0 kB'],
    [{ count: 1, bytes: 2300 }, '1 track \u00b7 3 kB'],
    [{ count: 12, bytes: 48_000 }, '12 tracks \u00b7 48 kB'],
    [{ count: 5000, bytes: 21_400_000 }, '5000 tracks \u00b7 21.4 MB'],
  ])('%o reads "%s"', (stats, text) => {
    expect(libraryStatsText(stats)).toBe(text);
  });
});
