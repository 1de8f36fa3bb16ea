/**
 * LiriQo: a community service that searches further upstream sources and
 * answers word-timed, line-timed or plain lyrics as JSON.
 */
import {
  joinAddress,
  pageFetch,
  readBodyText,
  sendRequest,
  type Fetcher,
  type TimeoutSignalFactory,
} from './http';
import { readJsonTimedLines } from './json-timed-lines';
import { isBlank, isFiniteNumber, isJsonObject, isText, type JsonObject } from './json-values';
import { anyLineHasWords } from './lines';
import { isCloseMatch } from './matching';
import type { LyricLine, LyricRecord, TrackQuery } from './model';
import { serviceAddresses } from './service-addresses';
import { LIRIQO_LINE_RECORD_ID, LIRIQO_WORD_RECORD_ID, liriqoProvider } from './source-ids';
import { endsWithin } from './track-fit';
import { parseTtml } from './ttml';

const REQUEST_TIMEOUT_MS = 20_000;

export const OVERSIZED_ANSWER_TEXT = 'LiriQo lookup failed (response over 10 MB).';
export const TOO_MANY_DOCUMENTS_TEXT = 'LiriQo lookup failed (more than 10 TTML documents).';

/**
 * An answer holds a primary result and a few further ones, each TTML document
 * well under the reader's 2,000,000-character cap; 10 MB holds several at that
 * cap and stops an answer that never ends.
 */
const ANSWER_BOUND = { maxBytes: 10_000_000, tooLargeText: OVERSIZED_ANSWER_TEXT };
/** TTML documents read from one answer; the service sends a handful. */
export const MAX_DOCUMENTS_PER_ANSWER = 10;

export interface LiriqoOptions {
  baseAddress?: string;
  timeout?: TimeoutSignalFactory;
}

/** The answer's payload: its `data` when that is set, else the answer itself. */
function answerRoot(answer: unknown): unknown {
  if (isJsonObject(answer) && answer['data'] !== undefined && answer['data'] !== null) return answer['data'];
  return answer;
}

/** A length given as a number or as a numeric text; NaN otherwise. */
function readDuration(value: unknown): number {
  if (typeof value === 'number') return value;
  if (isText(value) && !isBlank(value)) return Number(value);
  return Number.NaN;
}

/** The recording LiriQo says it found, or null when it is not the playing one. */
function baseRecord(root: unknown, id: number, track: TrackQuery): LyricRecord | null {
  if (!isJsonObject(root) || !isJsonObject(root['metadata'])) return null;
  const metadata = root['metadata'];
  const { title, artist, album } = metadata;
  if (!isText(title) || !isText(artist)) return null;
  const record: LyricRecord = {
    id,
    trackName: title,
    artistName: artist,
    albumName: isText(album) ? album : '',
    duration: readDuration(metadata['duration']),
    syncedLyrics: null,
    instrumental: false,
  };
  if (!Number.isFinite(record.duration) || !isCloseMatch(track, record)) return null;
  return record;
}

/** `primary` first, then `tracks` in the service's order; anything that is not an object is passed over. */
function trackObjects(root: unknown): JsonObject[] {
  if (!isJsonObject(root)) return [];
  const further = Array.isArray(root['tracks']) ? root['tracks'] : [];
  return [root['primary'], ...further].filter(isJsonObject);
}

function providerOf(trackObject: JsonObject): string {
  const { upstreamProvider, provider } = trackObject;
  if (isText(upstreamProvider) && upstreamProvider !== '') return liriqoProvider(upstreamProvider);
  if (isText(provider) && provider !== '') return liriqoProvider(provider);
  return liriqoProvider(undefined);
}

function ttmlLines(value: unknown): LyricLine[] {
  if (!isText(value)) return [];
  try {
    return parseTtml(value).lines;
  } catch {
    // A document LiriQo sends that does not parse simply gives no lines.
    return [];
  }
}

/** The timed lines, each given its words from the track object's `words` table when it has none of its own. */
function timedLinesWithWords(trackObject: JsonObject, duration: number): LyricLine[] {
  const timed = trackObject['timed'];
  if (!Array.isArray(timed)) return [];
  const table = trackObject['words'];
  const lines = timed.map((line: unknown) => {
    if (!isJsonObject(line) || (line['words'] !== undefined && line['words'] !== null)) return line;
    const id = line['id'];
    // Keyed by line id; a list indexed by a numeric id reads the same way.
    const byId = typeof table === 'object' && table !== null ? (table as Record<string, unknown>) : null;
    const key = isText(id) || isFiniteNumber(id) ? String(id) : null;
    const words: unknown = byId !== null && key !== null && Object.hasOwn(byId, key) ? byId[key] : undefined;
    return { ...line, words };
  });
  return readJsonTimedLines(lines, duration);
}

export function liriqoWordRecord(answer: unknown, track: TrackQuery): LyricRecord | null {
  const root = answerRoot(answer);
  const base = baseRecord(root, LIRIQO_WORD_RECORD_ID, track);
  if (base === null) return null;
  let documents = 0;
  for (const trackObject of trackObjects(root)) {
    const level = trackObject['syncLevel'];
    if (level !== 'word' && level !== 'syllable') continue;
    // The service marks words it only estimated; those are no word timings.
    if (trackObject['nativeWordTiming'] === false) continue;
    const ttml = trackObject['ttml'];
    if (isText(ttml)) {
      // Each document costs a parse; an answer holding hundreds is no answer.
      if (documents === MAX_DOCUMENTS_PER_ANSWER) throw new Error(TOO_MANY_DOCUMENTS_TEXT);
      documents += 1;
    }
    let lines = ttmlLines(ttml);
    if (!anyLineHasWords(lines) && (trackObject['nativeWordTiming'] === true || trackObject['nativeRichsync'] === true)) {
      lines = timedLinesWithWords(trackObject, base.duration);
    }
    if (anyLineHasWords(lines) && endsWithin(lines, base.duration)) {
      return { ...base, wordLines: lines, provider: providerOf(trackObject) };
    }
  }
  return null;
}

export function liriqoLineRecord(answer: unknown, track: TrackQuery): LyricRecord | null {
  const root = answerRoot(answer);
  const base = baseRecord(root, LIRIQO_LINE_RECORD_ID, track);
  if (base === null) return null;
  const objects = trackObjects(root);

  const lineTrack = objects.find(
    (object) => object['syncLevel'] === 'line' && Array.isArray(object['timed']) && object['timed'].length > 0,
  );
  if (lineTrack !== undefined) {
    const timed = lineTrack['timed'] as unknown[];
    const latestMs = base.duration * 1000;
    const lines: LyricLine[] = [];
    for (const item of timed) {
      if (!isJsonObject(item)) continue;
      const { text, start } = item;
      // Blank lines stay: they are the pauses between verses.
      if (isText(text) && isFiniteNumber(start) && start >= 0 && start <= latestMs) {
        lines.push({ time: start / 1000, text });
      }
    }
    if (lines.length > 0) {
      const plain = lineTrack['plain'];
      return {
        ...base,
        wordLines: lines.sort((a, b) => a.time - b.time),
        plainLyrics: isText(plain) ? plain : null,
        provider: providerOf(lineTrack),
      };
    }
  }

  const plainTrack = objects.find((object) => isText(object['plain']) && !isBlank(object['plain']));
  if (plainTrack !== undefined) {
    return { ...base, plainLyrics: plainTrack['plain'] as string, provider: providerOf(plainTrack) };
  }
  return null;
}

/** LiriQo wants the length as given, not rounded; ‘0’ when it is unknown. */
export function liriqoDurationText(duration: number): string {
  return Number.isFinite(duration) ? String(duration) : '0';
}

export async function fetchLiriqo(
  track: TrackQuery,
  signal: AbortSignal,
  fetcher: Fetcher = pageFetch,
  options: LiriqoOptions = {},
): Promise<LyricRecord | null> {
  const base = options.baseAddress ?? serviceAddresses().liriqo;
  const query = new URLSearchParams();
  query.append('title', track.title);
  query.append('artist', track.artist);
  query.append('duration', liriqoDurationText(track.duration));
  const answer = await sendRequest(
    fetcher,
    `${joinAddress(base, '/v1/lyrics')}?${query.toString()}`,
    { Accept: 'application/json' },
    { signal, timeoutMs: REQUEST_TIMEOUT_MS, timeout: options.timeout },
  );
  if (!answer.response.ok) throw new Error(`LiriQo lookup failed (HTTP ${answer.response.status}).`);
  const body: unknown = JSON.parse(await readBodyText(answer, ANSWER_BOUND));
  return liriqoWordRecord(body, track) ?? liriqoLineRecord(body, track);
}
