/**
 * One frame of the lyric stage worked out before anything is drawn: which
 * entries show, where the picture is centred, how far the phrase's shape has
 * blended, and the key that says whether the picture changed. No DOM here.
 */
import type { LyricLine } from '../lyrics/model';
import { findLineIndex } from '../lyrics/lines';
import {
  animatedIndex,
  entryScale,
  isSounding,
  orbitRuns,
  phraseBlend,
  phraseStart,
  redrawKey,
  visibleWindow,
  type StageEntry,
} from './stage-math';
import type { StageOptions } from './stage-options';
import { subtitleTexts } from './stage-subtitle';

/** Everything one ink frame shows. */
export interface InkFrame {
  /** The ink canvas's height. */
  height: number;
  entries: readonly StageEntry[];
  /** First and last entry drawn. */
  first: number;
  last: number;
  current: number;
  animated: number;
  time: number;
  /** The current entry's phrase. */
  phrase: number;
  blend: number;
  sounding: boolean;
  /** The texts under the current entry, top first; none for most songs. */
  subtitle: readonly string[];
  options: StageOptions;
}

/** The frame the stage shows of these lines (and their entries) at `time`. */
export function planFrame(
  lines: readonly LyricLine[],
  entries: readonly StageEntry[],
  time: number,
  height: number,
  options: StageOptions,
): InkFrame {
  const current = findLineIndex(entries, time);
  const phrase = entries[Math.max(0, current)]?.phrase ?? 0;
  // Only the current entry carries its line's subtitle, and before the first entry there is none.
  return {
    height,
    entries,
    ...visibleWindow(entries.length, current),
    current,
    animated: animatedIndex(entries, current, time, options.reducedMotion),
    time,
    phrase,
    blend: phraseBlend(time, phraseStart(lines, phrase), options.reducedMotion),
    sounding: isSounding(entries, current, time),
    subtitle: current >= 0 ? subtitleTexts(lines[phrase]) : [],
    options,
  };
}

/** The redraw key of a frame: equal keys, equal pictures. */
export function frameKey(frame: InkFrame): string {
  const { entries, first, last, time, current, sounding, options } = frame;
  const scales: number[] = [];
  for (let i = first; i <= last; i += 1) {
    const entry = entries[i];
    if (entry) scales.push(entryScale(entry, time, options.reducedMotion, entries[i + 1]?.time));
  }
  const orbit = orbitRuns(entries[current], sounding, options);
  return redrawKey({
    current,
    animated: frame.animated,
    blend: frame.blend,
    scales,
    sounding,
    orbitTime: orbit ? time : undefined,
    subtitle: frame.subtitle,
    options,
  });
}
