/**
 * Readers of the two catalogs the host fetches for the page, lrcmux and
 * Better Lyrics. Each turns one answer into the playing track's word-timed
 * record, or null when the answer is not that.
 */
import { readJsonTimedLines } from './json-timed-lines';
import { isFiniteNumber, isJsonObject, isText } from './json-values';
import { anyLineHasWords } from './lines';
import { isCloseMatch } from './matching';
import type { LyricRecord, TrackQuery } from './model';
import {
  BETTER_LYRICS_PROVIDER,
  BETTER_LYRICS_RECORD_ID,
  LRCMUX_RECORD_ID,
  lrcmuxProvider,
} from './source-ids';
import { endsWithin } from './track-fit';
import { trackWordRecord } from './track-record';
import { parseTtml } from './ttml';

const BETTER_LYRICS_MIN_SCORE = 0.9;
/** How far a TTML document's own length may be from the track's, in seconds. */
const DOCUMENT_LENGTH_TOLERANCE_SECONDS = 2;

function lrcmuxSourceName(meta: Record<string, unknown>): string {
  const source = meta['source'];
  if (isJsonObject(source)) {
    const { name, id } = source;
    if (isText(name) && name !== '') return name;
    if (isText(id) && id !== '') return id;
    if (isFiniteNumber(id)) return String(id);
  }
  return 'native words';
}

export function lrcmuxRecord(answer: unknown, track: TrackQuery): LyricRecord | null {
  if (!isJsonObject(answer) || !isJsonObject(answer['track']) || !isJsonObject(answer['meta'])) return null;
  const { track: found, meta } = answer;
  if (meta['level'] !== 'word') return null;
  const { title, artist, album, duration } = found;
  if (!isText(title) || !isText(artist) || !isFiniteNumber(duration)) return null;
  const record: LyricRecord = {
    id: LRCMUX_RECORD_ID,
    trackName: title,
    artistName: artist,
    albumName: isText(album) ? album : '',
    duration,
    instrumental: false,
    syncedLyrics: null,
    provider: lrcmuxProvider(lrcmuxSourceName(meta)),
  };
  if (!isCloseMatch(track, record)) return null;
  const lines = readJsonTimedLines(answer['lines'], duration);
  return anyLineHasWords(lines) ? { ...record, wordLines: lines } : null;
}

/** Fails with the TTML reader's error when the document does not parse. */
export function betterLyricsRecord(answer: unknown, track: TrackQuery): LyricRecord | null {
  if (!isJsonObject(answer) || !isText(answer['ttml']) || !(track.duration > 0)) return null;
  // Better Lyrics matches loosely by itself; only a confident match is worth showing.
  if ('score' in answer) {
    const score = answer['score'];
    if (!isFiniteNumber(score) || score < BETTER_LYRICS_MIN_SCORE) return null;
  }
  const document = parseTtml(answer['ttml']);
  if (Number.isFinite(document.duration) && Math.abs(document.duration - track.duration) > DOCUMENT_LENGTH_TOLERANCE_SECONDS) {
    return null;
  }
  if (!anyLineHasWords(document.lines) || !endsWithin(document.lines, track.duration)) return null;
  return trackWordRecord(track, BETTER_LYRICS_RECORD_ID, BETTER_LYRICS_PROVIDER, document.lines);
}
