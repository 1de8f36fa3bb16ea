import { isBlank } from '../../lyrics/json-values';
import type { MediaSession } from './media-session';

function isSpotify(session: MediaSession): boolean {
  return session.id.toLowerCase().includes('spotify');
}

function pick(list: readonly MediaSession[], followedId: string): MediaSession | undefined {
  return list.find((session) => session.id === followedId) ?? list.find(isSpotify) ?? list[0];
}

/**
 * The automatic choice of the session to follow. A player that has just
 * started playing takes over from one that keeps playing; a paused or untitled
 * session is kept only while it is already followed and nothing titled plays.
 */
export function chooseSession(
  sessions: readonly MediaSession[],
  followedId: string,
  previousSessions: readonly MediaSession[],
): MediaSession | undefined {
  const playing = sessions.filter((session) => session.playing && !isBlank(session.title));
  const wasPlaying = new Set(previousSessions.filter((session) => session.playing).map((session) => session.id));
  const started = playing.filter((session) => !wasPlaying.has(session.id));
  return (
    pick(started, followedId) ??
    pick(playing, followedId) ??
    (followedId === '' ? undefined : sessions.find((session) => session.id === followedId)) ??
    sessions.find((session) => isSpotify(session) && !isBlank(session.title)) ??
    sessions.find((session) => !isBlank(session.title))
  );
}
