/**
 * The catalogs the page cannot reach itself, asked through the host: lrcmux
 * first, Better Lyrics only when lrcmux gave nothing. What they found is kept
 * for the page's life, so a track that comes round again is not asked twice.
 */
import { betterLyricsRecord, lrcmuxRecord } from './catalogs';
import { failureText } from './failure-text';
import type { LyricRecord, TrackQuery } from './model';
import { catalogCacheKey } from './track-identity';

export type CatalogSource = 'lrcmux' | 'betterlyrics';

/** The arguments of the host's `lyric_catalog` command. */
export interface CatalogQuery {
  source: CatalogSource;
  title: string;
  artist: string;
  album: string;
  duration: number;
}

/** The host's answer: the catalog's status, and its body when the status is 200. */
export interface CatalogAnswer {
  status: number;
  body: string;
}

/** Asks one catalog through the host; rejects with the host's plain error text. */
export type CallCatalog = (query: CatalogQuery) => Promise<CatalogAnswer>;

export interface CatalogChain {
  lookUpCatalogs(track: TrackQuery, signal: AbortSignal): Promise<LyricRecord | null>;
}

const SOURCES: readonly CatalogSource[] = ['lrcmux', 'betterlyrics'];
const CACHE_SIZE = 8;

const READERS: Readonly<Record<CatalogSource, (answer: unknown, track: TrackQuery) => LyricRecord | null>> = {
  lrcmux: lrcmuxRecord,
  betterlyrics: betterLyricsRecord,
};

export function createCatalogChain(callCatalog: CallCatalog): CatalogChain {
  // Insertion-ordered, so the first key is the oldest; a hit does not renew it.
  const cache = new Map<string, LyricRecord>();

  const store = (key: string, record: LyricRecord): void => {
    cache.set(key, record);
    if (cache.size > CACHE_SIZE) {
      const oldest = cache.keys().next();
      if (oldest.done !== true) cache.delete(oldest.value);
    }
  };

  const lookUpCatalogs = async (track: TrackQuery, signal: AbortSignal): Promise<LyricRecord | null> => {
    if (signal.aborted) throw signal.reason;
    // The host refuses a query without a length, and a track of unknown length cannot be matched safely.
    if (!(track.duration > 0)) return null;
    const key = catalogCacheKey(track);
    const cached = cache.get(key);
    if (cached !== undefined) return cached;

    const notes: string[] = [];
    for (const source of SOURCES) {
      if (signal.aborted) throw signal.reason;
      try {
        // A host call cannot be withdrawn; a cancelled lookup waits for it and then drops the answer.
        const answer = await callCatalog({
          source,
          title: track.title,
          artist: track.artist,
          album: track.album,
          duration: track.duration,
        });
        if (signal.aborted) throw signal.reason;
        if (answer.status === 404) continue;
        if (answer.status !== 200) {
          notes.push(`${source} HTTP ${answer.status}`);
          continue;
        }
        const record = READERS[source](JSON.parse(answer.body), track);
        if (record !== null) {
          store(key, record);
          return record;
        }
      } catch (failure) {
        if (signal.aborted) throw signal.reason;
        notes.push(`${source}: ${failureText(failure)}`);
      }
    }
    if (notes.length > 0) throw new Error(notes.join('; '));
    return null;
  };

  return { lookUpCatalogs };
}
