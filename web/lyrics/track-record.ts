import type { LyricLine, LyricRecord, TrackQuery } from './model';

/**
 * A record for sources that answer timed lines but no recording details of
 * their own: it carries the playing track's names and length.
 */
export function trackWordRecord(
  track: TrackQuery,
  id: number,
  provider: string,
  wordLines: LyricLine[],
): LyricRecord {
  return {
    id,
    trackName: track.title,
    artistName: track.artist,
    albumName: track.album,
    duration: track.duration,
    instrumental: false,
    syncedLyrics: null,
    wordLines,
    provider,
  };
}
