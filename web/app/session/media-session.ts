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

// A change of the track key starts a lyric lookup; the variation key seeds the stage's phrase shapes.
export { trackKey, variationKey } from '../../lyrics/track-identity';
