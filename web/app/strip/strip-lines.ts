/**
 * What the lyric strip shows at a moment: the line being sung with its words lit as they are
 * reached, its translation, and the next line; the track itself when it has no timed lines,
 * and the idle title when nothing is followed.
 */
import { findLineIndex } from '../../lyrics/lines';
import type { LyricLine } from '../../lyrics/model';
import type { MediaSession } from '../session/media-session';

/** A word of the current line: sung already, sounding now, or still to come. */
export interface StripWord {
  readonly text: string;
  readonly state: 'sung' | 'now' | 'coming';
}

export interface StripLines {
  /** The large line: the sung line, or the track's title, or the idle title. */
  readonly main: string;
  /** The words of the sung line, when it has word timings; empty otherwise. */
  readonly words: readonly StripWord[];
  /** The translation or romanisation under the large line, as the setting shows it; "" for none. */
  readonly translation: string;
  /** The small line: the next line, or the track's artist; "" for none. */
  readonly next: string;
}

function wordState(word: { time: number; end?: number }, next: { time: number } | undefined, time: number): StripWord['state'] {
  if (time < word.time) return 'coming';
  const end = word.end ?? next?.time ?? Number.POSITIVE_INFINITY;
  return time < end ? 'now' : 'sung';
}

function litWords(line: LyricLine, time: number): StripWord[] {
  const words = line.words ?? [];
  return words.map((word, index) => ({ text: word.text, state: wordState(word, words[index + 1], time) }));
}

function subtitle(line: LyricLine): string {
  return [line.romanisation, line.translation].filter((text): text is string => text !== undefined && text !== '').join('\n');
}

/**
 * The strip at `time` (seconds, the offset already applied). `followed` is false while the
 * page shows its idle placeholder.
 */
export function stripLines(lines: readonly LyricLine[], time: number, session: MediaSession, followed: boolean): StripLines {
  if (!followed) return { main: session.title, words: [], translation: '', next: '' };
  if (lines.length === 0) return { main: session.title, words: [], translation: '', next: session.artist };
  const index = findLineIndex(lines, time);
  const current = lines[index];
  const next = lines[index + 1]?.text ?? '';
  if (current === undefined) return { main: '', words: [], translation: '', next: lines[0]?.text ?? '' };
  return { main: current.text, words: litWords(current, time), translation: subtitle(current), next };
}

/** Equal keys draw the same strip, so a frame whose key is unchanged leaves the document alone. */
export function stripKey(shown: StripLines): string {
  return JSON.stringify([shown.main, shown.words.map((word) => word.state), shown.translation, shown.next]);
}

/**
 * The first time after `time` at which the strip shows something else: the next line, or a word
 * of the sung line that starts or ends. Infinity when nothing follows, so a resting strip sleeps
 * until the player or the user wakes it.
 */
export function nextStripChange(lines: readonly LyricLine[], time: number): number {
  const index = findLineIndex(lines, time);
  let next = lines[index + 1]?.time ?? Number.POSITIVE_INFINITY;
  for (const word of lines[index]?.words ?? []) {
    for (const edge of [word.time, word.end]) {
      if (edge !== undefined && edge > time && edge < next) next = edge;
    }
  }
  return next;
}
