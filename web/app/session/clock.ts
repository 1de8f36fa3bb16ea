import type { MediaSession } from './media-session';

/** "m:ss" with unpadded, unbounded minutes; negative figures read 0:00. */
export function formatClock(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  // NaN fails every comparison above; show it as the start rather than "NaN:NaN".
  const s = Number.isFinite(whole) ? whole : 0;
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

/**
 * The position between polls: the anchor plus the time since, at the
 * session's rate while it plays; clamped to the duration when one is known.
 */
export function estimatePosition(
  session: Pick<MediaSession, 'playing' | 'rate' | 'duration'>,
  anchor: number,
  anchorTime: number,
  frameTime: number,
): number {
  const moved = session.playing ? ((frameTime - anchorTime) / 1000) * session.rate : 0;
  const position = anchor + moved;
  const capped = session.duration !== 0 ? Math.min(position, session.duration) : position;
  return Math.max(0, capped);
}

/** The progress bar's value: position over duration, 0 for an unknown duration. */
export function progressFraction(position: number, duration: number): number {
  return duration === 0 ? 0 : position / duration;
}
