/** One timed word or syllable group; times in seconds. */
export interface LyricWord {
  time: number;
  text: string;
  end?: number;
}

/** One timed line; `words` is present only when it holds at least one word. */
export interface LyricLine {
  time: number;
  text: string;
  end?: number;
  words?: LyricWord[];
  /** The line's translation, shown under it. */
  translation?: string;
  /** The line's romanisation, shown under it. */
  romanisation?: string;
  /** The language tag of the translation, where the source gives one. */
  translationLanguage?: string;
  /** The language tag of the romanisation, where the source gives one. */
  romanisationLanguage?: string;
}

/** What a TTML document yields: its lines and the body's duration (NaN when absent). */
export interface TtmlDocument {
  lines: LyricLine[];
  duration: number;
}

/**
 * One recording with its lyrics, in LRCLIB's field names. Sources other than
 * LRCLIB use negative ids and set `provider`; extra fields a service sends are
 * kept and ignored.
 */
export interface LyricRecord {
  id: number;
  trackName: string;
  artistName: string;
  albumName: string;
  duration: number;
  instrumental: boolean;
  plainLyrics?: string | null;
  syncedLyrics?: string | null;
  lyricsfile?: string;
  wordLines?: LyricLine[];
  provider?: string;
  [extra: string]: unknown;
}

/** The part of a followed media session that lyric lookups read. */
export interface TrackQuery {
  id: string;
  title: string;
  artist: string;
  album: string;
  duration: number;
}
