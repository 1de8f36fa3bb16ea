import type { MediaSession } from './media-session';

/** The status when a player answers `media_control` or `media_seek` with false. */
export const DECLINED_STATUS = 'This player declined the media command.';

function isSession(value: unknown): value is MediaSession {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return (
    typeof v['id'] === 'string' &&
    typeof v['title'] === 'string' &&
    typeof v['artist'] === 'string' &&
    typeof v['album'] === 'string' &&
    typeof v['playing'] === 'boolean' &&
    typeof v['position'] === 'number' &&
    typeof v['duration'] === 'number' &&
    typeof v['rate'] === 'number'
  );
}

/** The sessions of a `media_sessions` answer; anything that is not a session record is a host fault. */
export function readSessions(answer: unknown): MediaSession[] {
  if (!Array.isArray(answer) || !answer.every(isSession)) {
    throw new Error('The media bridge answered with something other than a list of sessions.');
  }
  return answer.map((session) => ({ ...session }));
}
