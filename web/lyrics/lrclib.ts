/**
 * The client for LRCLIB, the first and main lyric source: an exact lookup by
 * the player's own names, then a search by cleaned-up names, and the matching
 * rules to decide which of the answers is the playing recording.
 */
import { abortableDelay, type Delay } from './abortable-delay';
import { isBrowserSession } from './browsers';
import {
  joinAddress,
  pageFetch,
  readBodyText,
  sendRequest,
  type Fetcher,
  type PendingAnswer,
  type TimeoutSignalFactory,
} from './http';
import { isFiniteNumber, isJsonObject, isText } from './json-values';
import { hasWordTimings } from './lines';
import { isCloseMatch, rankCandidates } from './matching';
import type { LyricRecord, TrackQuery } from './model';
import { baseTitle, primaryArtist } from './normalize';
import { lrclibWaitDeadline, retryAfterWaitMs, type WaitDeadline } from './retry-after';
import { serviceAddresses } from './service-addresses';

export const LRCLIB_CLIENT_HEADER = 'Lrclib-Client';
export const LRCLIB_CLIENT = 'Mirl/0.1.0 (local development prototype)';

export const STATUS_EXACT_LOOKUP = 'Looking up exact recording\u2026';
export const STATUS_MATCHING = 'Matching browser/player metadata\u2026';
export const STATUS_SEARCHING = 'Searching for genuine word timings\u2026';

export const MISSING_METADATA_TEXT =
  'Edge/player has not shared both a song title and artist. Import an LRC file for this media.';
export const INVALID_SEARCH_TEXT = 'Lyrics service returned an invalid search response.';

const REQUEST_TIMEOUT_MS = 10_000;
const PAUSE_BETWEEN_REQUESTS_MS = 250;
const LONGEST_DURATION_KEY = 3600;

export interface LrclibLookupResult {
  /** The record to show: the best-ranked close match, or null. */
  record: LyricRecord | null;
  /** Every acceptable record in rank order, the chosen one included. */
  candidates: LyricRecord[];
}

export interface LrclibOptions {
  signal: AbortSignal;
  onStatus?: (text: string) => void;
  fetcher?: Fetcher;
  /** LRCLIB's base address; the host's (or the public one) when absent. */
  baseAddress?: string;
  /** Wall clock in milliseconds, for the wait deadline. */
  now?: () => number;
  delay?: Delay;
  timeout?: TimeoutSignalFactory;
  /** The page-wide deadline unless a test brings its own. */
  waitDeadline?: WaitDeadline;
}

/** The whole seconds sent as `duration`, or null when the length is unknown or implausible. */
export function lrclibDurationKey(duration: number): string | null {
  if (!(duration >= 1 && duration <= LONGEST_DURATION_KEY)) return null;
  // Math.round takes halves up for positive numbers: 215.5 gives 216.
  return String(Math.round(duration));
}

export function exactLookupQuery(track: TrackQuery): URLSearchParams {
  const query = new URLSearchParams();
  query.append('track_name', track.title);
  query.append('artist_name', track.artist);
  if (track.album !== '') query.append('album_name', track.album);
  const duration = lrclibDurationKey(track.duration);
  if (duration !== null) query.append('duration', duration);
  return query;
}

export function searchQuery(track: TrackQuery): URLSearchParams {
  const query = new URLSearchParams();
  query.append('track_name', baseTitle(track.title));
  query.append('artist_name', primaryArtist(track.artist));
  return query;
}

export function lrclibStatusError(status: number): Error {
  if (status === 429) return new Error('Lyrics service rate limit reached. Wait before retrying.');
  if (status >= 500) return new Error('Lyrics service is temporarily unavailable. Use Retry lyrics in a moment.');
  return new Error(`Lyrics service returned HTTP ${status}.`);
}

/** The fields every LRCLIB record must have before the matching rules may read it. */
function hasRecordFields(value: unknown): value is LyricRecord {
  return (
    isJsonObject(value) &&
    typeof value['id'] === 'number' &&
    isText(value['trackName']) &&
    isText(value['artistName']) &&
    isText(value['albumName']) &&
    isFiniteNumber(value['duration'])
  );
}

export function isValidSearchRecord(value: unknown): value is LyricRecord {
  if (!hasRecordFields(value)) return false;
  const synced = value['syncedLyrics'];
  return synced === null || isText(synced) || isText(value['lyricsfile']);
}

/**
 * A record as LRCLIB sent it, less the two fields only the page's other
 * sources set: ready-made `wordLines` would be shown unchecked in place of
 * the lyrics, and a `provider` would mislabel the record.
 */
function asLrclibRecord(sent: LyricRecord): LyricRecord {
  const record: LyricRecord = { ...sent };
  delete record.wordLines;
  delete record.provider;
  return record;
}

function isNonEmptyText(value: unknown): boolean {
  return isText(value) && value !== '';
}

function isAcceptableExact(track: TrackQuery, value: LyricRecord): boolean {
  const showsSomething =
    isNonEmptyText(value.syncedLyrics) ||
    isNonEmptyText(value.lyricsfile) ||
    isNonEmptyText(value.plainLyrics) ||
    value.instrumental === true;
  return showsSomething && isCloseMatch(track, value);
}

function alone(record: LyricRecord): LrclibLookupResult {
  return { record, candidates: [record] };
}

export async function fetchLrclib(track: TrackQuery, options: LrclibOptions): Promise<LrclibLookupResult> {
  const { signal } = options;
  const report = options.onStatus ?? ((): void => undefined);
  const fetcher = options.fetcher ?? pageFetch;
  const now = options.now ?? Date.now;
  const delay = options.delay ?? abortableDelay;
  const deadline = options.waitDeadline ?? lrclibWaitDeadline;
  const base = options.baseAddress ?? serviceAddresses().lrclib;

  if (track.title.trim() === '' || track.artist.trim() === '') throw new Error(MISSING_METADATA_TEXT);
  const startedAt = now();
  if (startedAt < deadline.at) {
    const seconds = Math.ceil((deadline.at - startedAt) / 1000);
    throw new Error(`Lyrics service asked us to wait. Retry in ${seconds} seconds.`);
  }

  const request = async (path: string, query: URLSearchParams): Promise<PendingAnswer> => {
    const answer = await sendRequest(
      fetcher,
      `${joinAddress(base, path)}?${query.toString()}`,
      { [LRCLIB_CLIENT_HEADER]: LRCLIB_CLIENT },
      { signal, timeoutMs: REQUEST_TIMEOUT_MS, timeout: options.timeout },
    );
    const { status } = answer.response;
    if (status === 429 || status === 503) {
      const answeredAt = now();
      deadline.at = answeredAt + retryAfterWaitMs(status, answer.response.headers.get('Retry-After'), answeredAt);
    }
    return answer;
  };

  let exact: LyricRecord | null = null;
  if (!isBrowserSession(track.id)) {
    report(STATUS_EXACT_LOOKUP);
    const answer = await request('/api/get', exactLookupQuery(track));
    if (answer.response.ok) {
      const body: unknown = JSON.parse(await readBodyText(answer));
      const sent = hasRecordFields(body) ? asLrclibRecord(body) : null;
      if (sent !== null && isAcceptableExact(track, sent)) {
        if (hasWordTimings(sent) || sent.instrumental === true) return alone(sent);
        exact = sent;
      }
    } else if (answer.response.status !== 404) {
      throw lrclibStatusError(answer.response.status);
    }
    await delay(PAUSE_BETWEEN_REQUESTS_MS, signal);
  }

  report(STATUS_MATCHING);
  report(STATUS_SEARCHING);
  let answer: PendingAnswer;
  try {
    answer = await request('/api/search', searchQuery(track));
  } catch (error) {
    if (signal.aborted || exact === null) throw error;
    return alone(exact);
  }
  if (!answer.response.ok) {
    if (exact !== null) return alone(exact);
    throw lrclibStatusError(answer.response.status);
  }
  // A failure from here on is never covered up by the exact record.
  const body: unknown = JSON.parse(await readBodyText(answer));
  if (!Array.isArray(body)) throw new Error(INVALID_SEARCH_TEXT);
  const exactId = exact?.id;
  const found = body
    .filter(isValidSearchRecord)
    .filter((record) => record.id !== exactId)
    .map(asLrclibRecord);
  const candidates = rankCandidates(track, exact === null ? found : [exact, ...found]);
  return { record: candidates.find((record) => isCloseMatch(track, record)) ?? null, candidates };
}
