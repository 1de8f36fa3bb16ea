/**
 * The sources one lookup run asks, and when: LRCLIB always, the further
 * sources beside it while their switches allow, and the host's catalogs as
 * the fallback for word timings.
 */
import type { ShellContext } from '../seams';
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

export interface LookupSources {
  lrclib: LrclibSource;
  /** In priority order: at equal quality the earlier source's record is shown. */
  extras: readonly ExtraSource[];
  /** The word catalogs behind the host; none outside the shell. */
  catalogs: LyricSource | null;
}

export function defaultLookupSources(context: ShellContext): LookupSources {
  const { elements } = context;
  return {
    lrclib: lrclibSource(),
    extras: [
      {
        source: liriqoSource(),
        asked: () => elements.expandedProvider.checked,
        failureNote: expandedSourceFailureNote,
      },
      { source: amllTtmlSource(), asked: () => true },
    ],
    catalogs: hostCatalogSource(context.host),
  };
}
