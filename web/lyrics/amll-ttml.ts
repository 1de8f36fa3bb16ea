/**
 * The AMLL TTML database: word-timed TTML files kept as plain files, with an
 * index of all of them as JSON lines. The index is loaded once per page and
 * searched in memory on every lookup.
 */
import {
  joinAddress,
  pageFetch,
  readBodyText,
  sendRequest,
  type Fetcher,
  type TimeoutSignalFactory,
} from './http';
import { isJsonObject, isText } from './json-values';
import type { LyricRecord, TrackQuery } from './model';
import { normalizeText, primaryArtist } from './normalize';
import { serviceAddresses } from './service-addresses';
import { AMLL_TTML_PROVIDER, amllRecordId } from './source-ids';
import { endsWithin } from './track-fit';
import { trackWordRecord } from './track-record';
import { parseTtml } from './ttml';

const INDEX_PATH = 'metadata/raw-lyrics-index.jsonl';
const LYRICS_FOLDER = 'raw-lyrics/';
const INDEX_TIMEOUT_MS = 15_000;
const FILE_TIMEOUT_MS = 10_000;
const MAX_INDEX_CHARS = 10_000_000;
const MAX_FILES_PER_LOOKUP = 3;
const DURATION_TOLERANCE_SECONDS = 3;

/**
 * The index names files that become part of a request address; only plain
 * names can never climb out of the lyrics folder or carry a query.
 */
const SAFE_FILE_NAME = /^[A-Za-z0-9_-]+\.ttml$/;

export const INDEX_UNAVAILABLE_TEXT = 'Word catalog unavailable';
export const INDEX_TOO_LARGE_TEXT = 'Word catalog too large';
export const FILE_TOO_LARGE_TEXT = 'Word catalog file too large';

/**
 * The bodies are read to at most three bytes per character of the text caps
 * (a UTF-16 code unit takes at most three bytes of UTF-8), so the byte bound
 * never refuses a text the character cap would take, and a body past it would
 * be refused anyway once read.
 */
const INDEX_BOUND = { maxBytes: 3 * MAX_INDEX_CHARS, tooLargeText: INDEX_TOO_LARGE_TEXT };
const FILE_BOUND = { maxBytes: 3 * 2_000_000, tooLargeText: FILE_TOO_LARGE_TEXT };

/** One index entry, its names already normalised for comparison. */
export interface AmllIndexEntry {
  position: number;
  titles: string[];
  artists: string[];
  albums: string[];
  rawLyricFile: unknown;
}

/** The pending or finished index load; emptied when a load fails so the next call tries again. */
export interface AmllIndexCache {
  load: Promise<AmllIndexEntry[]> | null;
}

export const amllIndexCache: AmllIndexCache = { load: null };

export interface AmllOptions {
  baseAddress?: string;
  timeout?: TimeoutSignalFactory;
  /** The page-wide cache unless a test brings its own. */
  indexCache?: AmllIndexCache;
}

function metadataValues(entry: unknown, key: string): string[] {
  if (!isJsonObject(entry) || !Array.isArray(entry['metadata'])) return [];
  const values: string[] = [];
  for (const pair of entry['metadata']) {
    if (!Array.isArray(pair) || pair[0] !== key || !Array.isArray(pair[1])) continue;
    for (const value of pair[1]) if (isText(value)) values.push(value);
  }
  return values;
}

export function readAmllIndex(text: string): AmllIndexEntry[] {
  return text
    .split('\n')
    .filter((piece) => piece !== '')
    .map((piece, position) => {
      const entry: unknown = JSON.parse(piece);
      return {
        position,
        titles: metadataValues(entry, 'musicName').map(normalizeText),
        artists: metadataValues(entry, 'artists').map((artist) => normalizeText(primaryArtist(artist))),
        albums: metadataValues(entry, 'album').map(normalizeText),
        rawLyricFile: isJsonObject(entry) ? entry['rawLyricFile'] : undefined,
      };
    });
}

async function loadIndex(
  fetcher: Fetcher,
  base: string,
  timeout: TimeoutSignalFactory | undefined,
): Promise<AmllIndexEntry[]> {
  // Not tied to one lookup: the index serves every later lookup too.
  const answer = await sendRequest(fetcher, joinAddress(base, INDEX_PATH), {}, { timeoutMs: INDEX_TIMEOUT_MS, timeout });
  if (!answer.response.ok) throw new Error(INDEX_UNAVAILABLE_TEXT);
  const text = await readBodyText(answer, INDEX_BOUND);
  if (text.length > MAX_INDEX_CHARS) throw new Error(INDEX_TOO_LARGE_TEXT);
  return readAmllIndex(text);
}

function sharedIndex(cache: AmllIndexCache, start: () => Promise<AmllIndexEntry[]>): Promise<AmllIndexEntry[]> {
  if (cache.load === null) {
    const load = start();
    cache.load = load;
    load.catch(() => {
      if (cache.load === load) cache.load = null;
    });
  }
  return cache.load;
}

/** The last three entries that name the track, the last one first. */
export function selectAmllEntries(index: readonly AmllIndexEntry[], track: TrackQuery): AmllIndexEntry[] {
  const title = normalizeText(track.title);
  const artist = normalizeText(primaryArtist(track.artist));
  const matching = index.filter((entry) => entry.titles.includes(title) && entry.artists.includes(artist));
  return matching.slice(-MAX_FILES_PER_LOOKUP).reverse();
}

function fitsTrack(entry: AmllIndexEntry, documentDuration: number, track: TrackQuery): boolean {
  if (Number.isFinite(documentDuration)) {
    return Math.abs(documentDuration - track.duration) <= DURATION_TOLERANCE_SECONDS;
  }
  // A document without its own length is trusted only on an album match.
  return track.album !== '' && entry.albums.includes(normalizeText(track.album));
}

export async function fetchAmllTtml(
  track: TrackQuery,
  signal: AbortSignal,
  fetcher: Fetcher = pageFetch,
  options: AmllOptions = {},
): Promise<LyricRecord | null> {
  const base = options.baseAddress ?? serviceAddresses().amllTtmlDb;
  const index = await sharedIndex(options.indexCache ?? amllIndexCache, () =>
    loadIndex(fetcher, base, options.timeout),
  );
  if (signal.aborted) throw signal.reason;

  for (const entry of selectAmllEntries(index, track)) {
    if (signal.aborted) throw signal.reason;
    const file = entry.rawLyricFile;
    if (!isText(file) || !SAFE_FILE_NAME.test(file)) continue;
    const answer = await sendRequest(fetcher, joinAddress(base, LYRICS_FOLDER + file), {}, {
      signal,
      timeoutMs: FILE_TIMEOUT_MS,
      timeout: options.timeout,
    });
    if (!answer.response.ok) continue;
    const document = parseTtml(await readBodyText(answer, FILE_BOUND));
    if (document.lines.length === 0 || !endsWithin(document.lines, track.duration)) continue;
    if (!fitsTrack(entry, document.duration, track)) continue;
    return trackWordRecord(track, amllRecordId(entry.position), AMLL_TTML_PROVIDER, document.lines);
  }
  return null;
}
