/** One media session as the host's `media_sessions` reports it; times in seconds. */
export interface MediaSession {
  id: string;
  title: string;
  artist: string;
  album: string;
  playing: boolean;
  position: number;
  duration: number;
  rate: number;
}

/** What the window shows while nothing is followed; a fresh copy every time it is installed. */
export function idlePlaceholder(): MediaSession {
  return {
    id: '',
    title: 'Play something you love',
    artist: 'Open Spotify or your music browser',
    album: '',
    playing: false,
    position: 0,
    duration: 0,
    rate: 1,
  };
}

/** A change of this key starts a lyric lookup; the length is deliberately not part of it. */
export function trackKey(session: MediaSession): string {
  return [session.id, session.title, session.artist, session.album].join('|');
}

/** Handed to the lyric stage so each track's phrases get shapes of their own. */
export function variationKey(session: MediaSession): string {
  return [session.id, session.title, session.artist].join('|');
}
