/**
 * Every key the page builds for a track, from one set of normalised fields.
 * A key is the JSON text of a tuple of those fields, so no two different
 * tracks can share one, whatever characters their titles hold. The keys
 * differ only in which fields they take: a key of the player's track, of the
 * recording whatever player shows it, or of a query that also needs its length.
 */

/** What any key reads of a track: a media session or a lyric query. */
export interface TrackFields {
  /** The player's session id; empty when no player is followed. */
  id: string;
  title: string;
  artist: string;
  album: string;
  /** Seconds; read only by the keys that need the length. */
  duration?: number;
}

/** A track's fields as every key takes them. */
export interface TrackIdentity {
  player: string;
  title: string;
  artist: string;
  album: string;
  /** Seconds; 0 when unknown or not a usable length. */
  duration: number;
}

/**
 * Players report the same name in different Unicode forms and with stray
 * blanks at its ends; none of that makes it another track.
 */
function normaliseText(text: string): string {
  return text.normalize('NFC').trim();
}

export function trackIdentity(track: TrackFields): TrackIdentity {
  const duration = track.duration ?? 0;
  return {
    player: normaliseText(track.id),
    title: normaliseText(track.title),
    artist: normaliseText(track.artist),
    album: normaliseText(track.album),
    duration: Number.isFinite(duration) && duration > 0 ? duration : 0,
  };
}

/**
 * The player's track: a change of it starts a lyric lookup. The length is
 * deliberately not part of it, as players report it late or refine it.
 */
export function trackKey(track: TrackFields): string {
  const { player, title, artist, album } = trackIdentity(track);
  return JSON.stringify([player, title, artist, album]);
}

/** The player's track, whose cover is kept; empty when no player is followed. */
export function artworkKey(track: TrackFields): string {
  return track.id === '' ? '' : trackKey(track);
}

/**
 * The recording, not the player showing it: the same song in another player
 * or browser tab keeps its lyric offset, and a browser's instance number
 * changes with every start.
 */
export function offsetKey(track: Omit<TrackFields, 'id'>): string {
  return recordingKey(track);
}

/**
 * The lyric library's entry for a recording: found once, it serves every
 * player and every browser tab that plays it. The length stays out, as in
 * the player's key: players report it late, refine it and round it each
 * their own way, and a lookup may start before it is known.
 */
export function libraryKey(track: Omit<TrackFields, 'id'>): string {
  return recordingKey(track);
}

function recordingKey(track: Omit<TrackFields, 'id'>): string {
  const { title, artist, album } = trackIdentity({ ...track, id: '' });
  return JSON.stringify([title, artist, album]);
}

/** A catalog query: the recording and the length it is matched against. */
export function catalogCacheKey(track: TrackFields): string {
  const { title, artist, album, duration } = trackIdentity(track);
  return JSON.stringify([title, artist, album, duration]);
}

/**
 * The seed the lyric stage hashes into each track's phrase shapes. It is no
 * identity (two tracks may share it, and then only share shapes), and it keeps
 * the text it always had, so every track keeps the shapes it always had.
 */
export function variationKey(track: TrackFields): string {
  return [track.id, track.title, track.artist].join('|');
}

/**
 * The offset key of a key stored by this page or an older one, which took the
 * fields as the player sent them; null for a text that is no such key.
 */
export function storedOffsetKey(stored: string): string | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return null;
  }
  if (!Array.isArray(parsed) || parsed.length !== 3) return null;
  const [title, artist, album] = parsed as unknown[];
  if (typeof title !== 'string' || typeof artist !== 'string' || typeof album !== 'string') return null;
  return offsetKey({ title, artist, album });
}
