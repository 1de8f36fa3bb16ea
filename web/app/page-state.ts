import type { LyricLine } from '../lyrics/model';
import { idlePlaceholder, type MediaSession } from './session/media-session';

/** The one set of player state the page keeps for its lifetime; written between frames only. */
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
  /** Lookup key of the track whose lyrics are shown or being looked up. */
  trackKey: string;
  /** Replaced as a whole, never edited in place: renderers compare it by identity. */
  lyricLines: LyricLine[];
  plainLyrics: string;
  /** The text of `#sync-label`. */
  syncState: string;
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
    syncState: 'WAITING FOR MUSIC',
  };
}
