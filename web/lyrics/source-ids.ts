/**
 * Fixed ids and display labels of the sources beside LRCLIB. Their ids are
 * negative so they never collide with LRCLIB's positive ones in a list of
 * recordings.
 */

export const PROVIDER_SEPARATOR = ' \u00b7 ';

export const LIRIQO_WORD_RECORD_ID = -1000001;
export const LIRIQO_LINE_RECORD_ID = -1000002;
export const LRCMUX_RECORD_ID = -1000003;
export const BETTER_LYRICS_RECORD_ID = -1000004;

/** Whether a record came from one of the host's word catalogs, which the chooser lists apart. */
export function isCatalogRecordId(id: number): boolean {
  return id === LRCMUX_RECORD_ID || id === BETTER_LYRICS_RECORD_ID;
}

/** The first entry of the AMLL index gives −1, the second −2, and so on. */
export function amllRecordId(position: number): number {
  return -1 - position;
}

export const AMLL_TTML_PROVIDER = 'AMLL TTML';
export const BETTER_LYRICS_PROVIDER = `Better Lyrics${PROVIDER_SEPARATOR}TTML`;

/** `upstream` is where LiriQo got the lyrics from; without it the label is the service's name alone. */
export function liriqoProvider(upstream: string | undefined): string {
  return upstream === undefined ? 'LiriQo' : `LiriQo${PROVIDER_SEPARATOR}${upstream}`;
}

export function lrcmuxProvider(source: string): string {
  return `lrcmux${PROVIDER_SEPARATOR}${source}`;
}
