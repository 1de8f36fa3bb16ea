/**
 * The sources one lookup run asks, and when: the user's own files first
 * while their switch allows, then LRCLIB always, the further sources beside
 * it while their switches allow, and the host's catalogs as the fallback for
 * word timings.
 */
import type { ShellContext } from '../seams';
import { hostLocalSource, type LocalSource } from './local-source';
import { expandedSourceFailureNote } from './lookup-outcome';
import {
  amllTtmlSource,
  hostCatalogSource,
  liriqoSource,
  lrclibSource,
  type LrclibSource,
  type LyricSource,
} from './lyric-sources';

/** A source asked beside LRCLIB. */
export interface ExtraSource {
  source: LyricSource;
  /** Read when a run starts. */
  asked(): boolean;
  /** The note its failure appends to the status line; without one, a failure counts as "none". */
  failureNote?: (errorText: string) => string;
}

/** The user's own files, asked before the network. */
export interface LocalEntry {
  source: LocalSource;
  /** Read when a run starts. */
  asked(): boolean;
}

export interface LookupSources {
  /** None outside the shell, where there are no files to ask. */
  local?: LocalEntry | null;
  lrclib: LrclibSource;
  /** In priority order: at equal quality the earlier source's record is shown. */
  extras: readonly ExtraSource[];
  /** The word catalogs behind the host; none outside the shell. */
  catalogs: LyricSource | null;
}

export function defaultLookupSources(context: ShellContext): LookupSources {
  const { host } = context;
  return {
    local: host === null ? null : { source: hostLocalSource(host), asked: () => context.state.settings.localLyrics },
    lrclib: lrclibSource(),
    extras: [
      {
        source: liriqoSource(),
        asked: () => context.state.settings.expandedProvider,
        failureNote: expandedSourceFailureNote,
      },
      { source: amllTtmlSource(), asked: () => true },
    ],
    catalogs: hostCatalogSource(host),
  };
}
