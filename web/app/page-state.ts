import type { LyricLine } from '../lyrics/model';
import { idlePlaceholder, type MediaSession } from './session/media-session';
import { defaultSettings, type SettingsInForce } from './settings/setting-values';

/** The sync indicator while nothing is followed. */
export const WAITING_FOR_MUSIC = 'WAITING FOR MUSIC';

/**
 * The one set of state the page keeps for its lifetime. Polls, lookups and
 * controls write it between frames; the frame and the renderers read it and
 * never read the document back.
 */
export interface PageState {
  /** The last snapshot from `media_sessions`, in the host's order. */
  sessions: MediaSession[];
  /** Id of the followed session; empty when nothing is followed. */
  followedId: string;
  /** "auto", or the id of the session the user chose. */
  playerMode: string;
  /** The followed session as last reported, or the idle placeholder. */
  current: MediaSession;
  /** Position in seconds at the last poll that reported it. */
  positionAnchor: number;
  /** When the anchor was taken, in ms on the animation-frame clock. */
  anchorTime: number;
  /** Identity of the track whose lyrics are shown or being looked up; empty while none is. */
  trackKey: string;
  /** Replaced as a whole, never edited in place: renderers compare it by identity. */
  lyricLines: LyricLine[];
  plainLyrics: string;
  /** The text of `#sync-label`. */
  syncState: string;
  /** What the settings controls hold now. */
  settings: SettingsInForce;
  /** The followed track's lyric offset in seconds; the lyrics run this far ahead of the player. */
  offset: number;
  /** Whether the window (or, in a browser preview, the document) is fullscreen. */
  immersive: boolean;
  /** The stored flag or the system's preference. */
  reducedMotion: boolean;
  /** The status line's message, without the host's notice that follows it. */
  status: string;
}

export function initialPageState(now: number): PageState {
  return {
    sessions: [],
    followedId: '',
    playerMode: 'auto',
    current: idlePlaceholder(),
    positionAnchor: 0,
    anchorTime: now,
    trackKey: '',
    lyricLines: [],
    plainLyrics: '',
    syncState: WAITING_FOR_MUSIC,
    settings: defaultSettings(),
    offset: 0,
    immersive: false,
    reducedMotion: false,
    status: '',
  };
}
