/**
 * Whether a record found by title and artist is the recording that plays.
 * Players report ‘Song (Official Video)’ by ‘Artist feat. Guest’ while the
 * services know ‘Song’ by ‘Artist’; a live take or a remix must never pass
 * for the studio recording.
 */
import { chooseLyricLines, hasWordTimings } from './lines';
import type { LyricRecord, TrackQuery } from './model';
import { isBlank } from './json-values';
import { baseTitle, normalizeText, primaryArtist, stripTitleDecorations, versionTags } from './normalize';

/** How far apart two lengths of the same recording may be, in seconds. */
const CLOSE_DURATION_SECONDS = 2;

export function titlesMatch(a: string, b: string): boolean {
  return versionTags(a) === versionTags(b) && normalizeText(baseTitle(a)) === normalizeText(baseTitle(b));
}

export function artistsMatch(a: string, b: string): boolean {
  if (isBlank(a) || isBlank(b)) return false;
  return (
    normalizeText(a) === normalizeText(b) || normalizeText(primaryArtist(a)) === normalizeText(primaryArtist(b))
  );
}

export type MatchableRecord = Pick<LyricRecord, 'trackName' | 'artistName' | 'duration'>;

export function isCloseMatch(track: TrackQuery, record: MatchableRecord): boolean {
  if (!titlesMatch(track.title, record.trackName)) return false;
  if (!artistsMatch(track.artist, record.artistName)) return false;
  if (track.duration > 0) return Math.abs(track.duration - record.duration) <= CLOSE_DURATION_SECONDS;
  // Without a length to compare, only names written the same way are trusted.
  return (
    normalizeText(stripTitleDecorations(track.title)) === normalizeText(record.trackName) &&
    normalizeText(track.artist) === normalizeText(record.artistName)
  );
}

/** True when a record can show anything: lyrics of some kind, or that there are none to sing. */
export function hasSomethingToShow(record: LyricRecord): boolean {
  return (
    record.instrumental === true ||
    (typeof record.syncedLyrics === 'string' && !isBlank(record.syncedLyrics)) ||
    (typeof record.lyricsfile === 'string' && record.lyricsfile !== '') ||
    (typeof record.plainLyrics === 'string' && !isBlank(record.plainLyrics))
  );
}

/**
 * Lower is better. One second of length weighs more than a differently
 * written title, and an album match is worth 0.2 s of length.
 */
export function matchPenalty(track: TrackQuery, record: LyricRecord): number {
  const lengthTerm = track.duration > 0 ? 10 * Math.abs(track.duration - record.duration) : 0;
  const titleTerm = normalizeText(record.trackName) === normalizeText(stripTitleDecorations(track.title)) ? 0 : 3;
  const albumTerm =
    track.album !== '' && normalizeText(record.albumName) === normalizeText(track.album) ? -2 : 0;
  return lengthTerm + titleTerm + albumTerm;
}

interface RankedFacts {
  record: LyricRecord;
  close: boolean;
  words: boolean;
  lines: boolean;
  penalty: number;
}

function compareFacts(a: RankedFacts, b: RankedFacts): number {
  if (a.close && b.close) {
    if (a.words !== b.words) return a.words ? -1 : 1;
    if (a.lines !== b.lines) return a.lines ? -1 : 1;
  }
  if (a.penalty !== b.penalty) return a.penalty - b.penalty;
  return a.record.id - b.record.id;
}

/**
 * The records that could be the playing recording, best first: word timings
 * beat line timings among close matches, then the smaller penalty, then the
 * smaller id.
 */
export function rankCandidates(track: TrackQuery, records: readonly LyricRecord[]): LyricRecord[] {
  const facts: RankedFacts[] = records
    .filter(
      (record) =>
        hasSomethingToShow(record) &&
        titlesMatch(track.title, record.trackName) &&
        artistsMatch(track.artist, record.artistName),
    )
    .map((record) => ({
      record,
      close: isCloseMatch(track, record),
      words: hasWordTimings(record),
      lines: chooseLyricLines(record).length > 0,
      penalty: matchPenalty(track, record),
    }));
  // Array.prototype.sort is stable, so equal records keep the order they came in.
  return facts.sort(compareFacts).map((fact) => fact.record);
}
