/**
 * The words of the settings row "Lyric library": how many tracks it holds
 * and roughly how much room they take.
 */
import { PROVIDER_SEPARATOR } from '../../lyrics/source-ids';
import type { LibraryStats } from './lyric-library';

const KILOBYTE = 1000;
const MEGABYTE = 1000 * KILOBYTE;

/**
 * Decimal units, one rule: whole kilobytes, rounded up so that a library
 * with anything in it never reads "0 kB", until that reaches 1,000 kB; from
 * there megabytes with one decimal.
 */
export function formatLibrarySize(bytes: number): string {
  const kilobytes = Math.ceil(Math.max(0, bytes) / KILOBYTE);
  if (kilobytes < 1000) return `${kilobytes} kB`;
  return `${(Math.round(bytes / (MEGABYTE / 10)) / 10).toFixed(1)} MB`;
}

/** "12 tracks · 48 kB"; one entry is "1 track". */
export function libraryStatsText(stats: LibraryStats): string {
  const tracks = stats.count === 1 ? '1 track' : `${stats.count} tracks`;
  return `${tracks}${PROVIDER_SEPARATOR}${formatLibrarySize(stats.bytes)}`;
}
