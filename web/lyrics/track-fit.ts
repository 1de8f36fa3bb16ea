/**
 * Whether lyrics a source found fit the recording they are meant for. Players
 * and services round lengths differently, so lines may run a little past the
 * reported end; further than that, they belong to another cut of the song.
 */
import type { LyricLine } from './model';

/** How far past the recording's end lyrics may run, in seconds. */
export const END_SLACK_SECONDS = 2;

/** True when no line ends (at 0 when it has no end) more than the slack after `duration`. */
export function endsWithin(lines: readonly LyricLine[], duration: number): boolean {
  return lines.every((line) => (line.end ?? 0) <= duration + END_SLACK_SECONDS);
}
