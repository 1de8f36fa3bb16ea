/**
 * The lookup run's one view of a lyric source: the track and the run's
 * signal in, a record or none out. Each source keeps its own call shape in
 * web/lyrics/; the wrappers here only adapt it, so a new source is one more
 * wrapper and one more entry in the run's list.
 */
import { fetchAmllTtml, type AmllOptions } from '../../lyrics/amll-ttml';
import { createCatalogChain, type CallCatalog, type CatalogChain } from '../../lyrics/catalog-chain';
import type { Fetcher } from '../../lyrics/http';
import { isJsonObject } from '../../lyrics/json-values';
import { fetchLiriqo, type LiriqoOptions } from '../../lyrics/liriqo';
import { fetchLrclib, type LrclibLookupResult, type LrclibOptions } from '../../lyrics/lrclib';
import type { LyricRecord, TrackQuery } from '../../lyrics/model';
import type { HostBridge } from '../host-bridge';

export interface LyricSource {
  /** Fails with the signal's reason once the run is cancelled. */
  lookUp(track: TrackQuery, signal: AbortSignal): Promise<LyricRecord | null>;
}

/** LRCLIB answers more than a record: every acceptable recording, and progress texts on the way. */
export interface LrclibSource extends LyricSource {
  lookUpRecordings(
    track: TrackQuery,
    signal: AbortSignal,
    onStatus?: (text: string) => void,
  ): Promise<LrclibLookupResult>;
}

export function lrclibSource(options: Omit<LrclibOptions, 'signal' | 'onStatus'> = {}): LrclibSource {
  const lookUpRecordings = (
    track: TrackQuery,
    signal: AbortSignal,
    onStatus?: (text: string) => void,
  ): Promise<LrclibLookupResult> => fetchLrclib(track, { ...options, signal, onStatus });
  return {
    lookUpRecordings,
    lookUp: async (track, signal) => (await lookUpRecordings(track, signal)).record,
  };
}

export function amllTtmlSource(fetcher?: Fetcher, options: AmllOptions = {}): LyricSource {
  return { lookUp: (track, signal) => fetchAmllTtml(track, signal, fetcher, options) };
}

export function liriqoSource(fetcher?: Fetcher, options: LiriqoOptions = {}): LyricSource {
  return { lookUp: (track, signal) => fetchLiriqo(track, signal, fetcher, options) };
}

export function catalogSource(chain: CatalogChain): LyricSource {
  return { lookUp: (track, signal) => chain.lookUpCatalogs(track, signal) };
}

export const MALFORMED_CATALOG_ANSWER_TEXT = 'The host sent an unreadable catalog answer.';

/**
 * Asks one catalog through the host's `lyric_catalog`. The host rejects with
 * its plain error text, which passes through untouched; an answer of another
 * shape is refused rather than read.
 */
export function hostCatalogCall(host: HostBridge): CallCatalog {
  return async (query) => {
    const answer: unknown = await host.invoke('lyric_catalog', { ...query });
    if (!isJsonObject(answer) || typeof answer['status'] !== 'number' || typeof answer['body'] !== 'string') {
      throw new Error(MALFORMED_CATALOG_ANSWER_TEXT);
    }
    return { status: answer['status'], body: answer['body'] };
  };
}

/** The catalog chain inside the shell; none in a browser preview, which has no host to ask. */
export function hostCatalogSource(host: HostBridge | null): LyricSource | null {
  return host === null ? null : catalogSource(createCatalogChain(hostCatalogCall(host)));
}
