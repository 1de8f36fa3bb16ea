/**
 * The lyric stage's maths: which entries exist, where each one sits, how large
 * it is, when the stage may draw and what decides whether it must. No DOM and
 * no three.js here, so every number can be checked alone.
 */
import type { LyricLine } from '../lyrics/model';
import type { StageOptions } from './stage-options';

/** One drawable item: a timed word, or a whole line that has no word timings. */
export interface StageEntry {
  readonly text: string;
  readonly time: number;
  readonly end?: number;
  /** Index of the source line in the shown lines list. */
  readonly phrase: number;
  readonly featured: boolean;
  readonly line?: true;
}

export type VariationFamily = 'curved' | 'hinge' | 'fan' | 'expand';

export interface PhraseVariation {
  readonly family: VariationFamily;
  readonly side: -1 | 1;
  readonly curvature: number;
  readonly tilt: number;
}

/** Where an entry sits relative to the centre of the ink canvas. */
export interface EntryOffset {
  /** Pixels on the ink canvas, positive to the right. */
  readonly x: number;
  /** Radians, positive turning clockwise on the canvas. */
  readonly rotation: number;
  /** Scale factor, at most 1. */
  readonly depth: number;
}

/** A word must outlast this to be featured, so a featured word has time for its orbit. */
const FEATURE_MIN_SECONDS = 0.85;

export function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}

function smoothstep01(f: number): number {
  return f * f * (3 - 2 * f);
}

function featuredWordIndex(line: LyricLine, phrase: number): number {
  // Only every third line gets one, so the orbit stays a rare accent.
  if (phrase % 3 !== 1 || !line.words) return -1;
  let best = -1;
  let longest = FEATURE_MIN_SECONDS;
  line.words.forEach((word, index) => {
    const duration = word.end === undefined ? 0 : word.end - word.time;
    if (duration > longest) {
      longest = duration;
      best = index;
    }
  });
  return best;
}

/** Words as entries, lines without words as whole-line entries, sorted by start (stable). */
export function expandStageEntries(lines: readonly LyricLine[]): StageEntry[] {
  const entries: StageEntry[] = [];
  lines.forEach((line, phrase) => {
    const words = line.words;
    if (!words || words.length === 0) {
      entries.push(withEnd({ text: line.text, time: line.time, phrase, featured: false, line: true }, line.end));
      return;
    }
    const featured = featuredWordIndex(line, phrase);
    words.forEach((word, index) => {
      entries.push(withEnd({ text: word.text, time: word.time, phrase, featured: index === featured }, word.end));
    });
  });
  // Array.prototype.sort is stable, which keeps list order among equal times.
  return entries.sort((a, b) => a.time - b.time);
}

function withEnd(entry: StageEntry, end: number | undefined): StageEntry {
  return end === undefined ? entry : { ...entry, end };
}

/**
 * The entry's size factor: an ease-out rise to 1.3 over 0.12 s from its start,
 * and a smooth fall back over 0.14 s after its end (or `fallbackEnd`, the next
 * entry's start; absent, it never falls).
 */
export function entryScale(
  entry: StageEntry,
  time: number,
  reducedMotion: boolean,
  fallbackEnd?: number,
): number {
  if (time < entry.time) return 1;
  const end = entry.end ?? fallbackEnd ?? Number.POSITIVE_INFINITY;
  if (reducedMotion) return time < end ? 1.25 : 1;
  const rise = Math.min(1, (time - entry.time) / 0.12);
  const a = 1 - (1 - rise) ** 3;
  const f = clamp((time - end) / 0.14, 0, 1);
  const c = 1 - smoothstep01(f);
  return 1 + 0.3 * a * c;
}

/**
 * The fractional entry index the picture is centred on. It starts on the
 * previous entry when an entry becomes current and slides over with an
 * ease-out cubic lasting 0.7 of the gap to the next entry, within 0.035 … 0.24 s.
 */
export function animatedIndex(
  entries: readonly StageEntry[],
  current: number,
  time: number,
  reducedMotion: boolean,
): number {
  const entry = entries[current];
  if (reducedMotion || current < 0 || entry === undefined) return current;
  const next = entries[current + 1]?.time ?? Number.POSITIVE_INFINITY;
  const duration = clamp(0.7 * (next - entry.time), 0.035, 0.24);
  const a = clamp((time - entry.time) / duration, 0, 1);
  return current - (1 - a) ** 3;
}

const FAMILIES: readonly VariationFamily[] = ['curved', 'curved', 'hinge', 'fan', 'expand'];

/** A 32-bit FNV-1a over UTF-16 code units, one unit per code point, then a mix. */
function variationHash(text: string): number {
  let h = 2166136261;
  for (const character of text) {
    h = Math.imul(h ^ character.charCodeAt(0), 16777619) >>> 0;
  }
  h = (h ^ (h >>> 16)) >>> 0;
  h = Math.imul(h, 2146121005) >>> 0;
  h = (h ^ (h >>> 15)) >>> 0;
  return h;
}

/** Each phrase of each track gets its own, stable shape. */
export function phraseVariation(variationKey: string, phrase: number): PhraseVariation {
  const h = variationHash(`${variationKey}:${phrase}`);
  const n = h / 4294967295;
  return {
    family: FAMILIES[h % 5] ?? 'curved',
    side: n < 0.5 ? -1 : 1,
    curvature: 0.65 + 0.6 * n,
    tilt: (n - 0.5) * 0.055,
  };
}

/** How far each style bends the "curved" parabola. */
export function curvatureGain(style: string): number {
  if (style === 'ship') return 30;
  if (style === 'visual') return 20;
  return 24;
}

interface FamilyShape {
  x(o: number, gain: number, curvature: number): number;
  k: number;
  d: number;
}

const SHAPES: Record<VariationFamily, FamilyShape> = {
  curved: { x: (o, gain, curvature) => o * o * gain * curvature, k: 0.018, d: 0.12 },
  hinge: { x: (o) => 65 * o, k: -0.045, d: 0.12 },
  fan: { x: (o) => 165 * Math.sin(0.65 * o), k: 0.085, d: 0.12 },
  expand: { x: (o) => 22 * o, k: 0.018, d: 0.21 },
};

const RESTING: EntryOffset = { x: 0, rotation: 0, depth: 1 };

/** The position of entry `i` relative to the animated index, in one phrase's shape. */
export function entryOffset(
  i: number,
  animated: number,
  style: string,
  reducedMotion: boolean,
  variationKey: string,
  phrase: number,
  adaptive: boolean,
): EntryOffset {
  if (reducedMotion) return RESTING;
  const o = clamp(i - animated, -3, 3);
  const v = phraseVariation(variationKey, phrase);
  const shape = SHAPES[adaptive ? v.family : 'curved'];
  return {
    x: o === 0 ? 0 : v.side * shape.x(o, curvatureGain(style), v.curvature),
    rotation: (adaptive ? v.tilt : 0) + o * shape.k * v.side,
    depth: 1 - Math.min(2, Math.abs(o)) * shape.d,
  };
}

/** Smoothstep from the previous phrase's shape (0) to the current one's (1) over 0.45 s. */
export function phraseBlend(time: number, phraseStart: number, reducedMotion: boolean): number {
  if (reducedMotion) return 1;
  return smoothstep01(clamp((time - phraseStart) / 0.45, 0, 1));
}

/** Start of a phrase: its first word's time, or the line's own when it has no words. */
export function phraseStart(lines: readonly LyricLine[], phrase: number): number {
  const line = lines[phrase];
  if (!line) return 0;
  return line.words?.[0]?.time ?? line.time;
}

/** The entry offset between the previous phrase's shape and the current one's. */
export function blendedOffset(i: number, animated: number, phrase: number, blend: number, options: StageOptions): EntryOffset {
  const { style, reducedMotion, variationKey, adaptive } = options;
  const now = entryOffset(i, animated, style, reducedMotion, variationKey, phrase, adaptive);
  const before = entryOffset(i, animated, style, reducedMotion, variationKey, Math.max(0, phrase - 1), adaptive);
  return {
    x: before.x + (now.x - before.x) * blend,
    rotation: before.rotation + (now.rotation - before.rotation) * blend,
    depth: before.depth + (now.depth - before.depth) * blend,
  };
}

/** One frame slot of the stage: it draws at most 60 times a second. */
export const FRAME_SLOT_MS = 1000 / 60;
/** A frame this early still counts as the next slot, so a 60 Hz display never skips one. */
const SLOT_SLACK_MS = 0.75;

export function canDrawNow(now: number, lastSlot: number): boolean {
  return lastSlot < 0 || now - lastSlot >= FRAME_SLOT_MS - SLOT_SLACK_MS;
}

/** The slot a drawing at `now` occupies: the cadence from the first drawing, moved on by whole slots. */
export function nextFrameSlot(now: number, lastSlot: number): number {
  if (lastSlot < 0) return now;
  return lastSlot + Math.max(1, Math.floor((now - lastSlot + SLOT_SLACK_MS) / FRAME_SLOT_MS)) * FRAME_SLOT_MS;
}

/** First and last index of the entries drawn around `current` (at most five). */
export function visibleWindow(count: number, current: number): { first: number; last: number } {
  return { first: Math.max(0, current - 2), last: Math.min(count - 1, current + 2) };
}

/** The current entry has started and not yet ended (without an end, until the next one is current). */
export function isSounding(entries: readonly StageEntry[], current: number, time: number): boolean {
  const entry = entries[current];
  if (current < 0 || entry === undefined) return false;
  return time >= entry.time && (entry.end === undefined || time < entry.end);
}

/** Everything a drawing depends on; equal keys mean an equal picture. */
export interface RedrawKeyParts {
  current: number;
  animated: number;
  blend: number;
  /** entryScale of each entry of the visible window. */
  scales: readonly number[];
  sounding: boolean;
  /** The time, only while a featured word's orbit runs; otherwise undefined. */
  orbitTime: number | undefined;
  /** The texts under the current entry. */
  subtitle: readonly string[];
  options: StageOptions;
}

// Integers after rounding, so -0.00001 and 0 give the same text.
function fixed(value: number, decimals: number): number {
  const rounded = Math.round(value * 10 ** decimals);
  return rounded === 0 ? 0 : rounded;
}

export function redrawKey(parts: RedrawKeyParts): string {
  const { style, reducedMotion, colour, variationKey, adaptive, immersive } = parts.options;
  // JSON keeps free texts (style, colour, the variation key) from running into each other.
  return JSON.stringify([
    parts.current,
    fixed(parts.animated, 4),
    fixed(parts.blend, 4),
    parts.scales.map((scale) => fixed(scale, 4)),
    parts.sounding,
    parts.orbitTime === undefined ? '' : fixed(parts.orbitTime, 3),
    style,
    reducedMotion,
    colour,
    variationKey,
    adaptive,
    immersive,
    parts.subtitle,
  ]);
}

/** A featured word's orbit runs: it moves with the time, so the time joins the redraw key. */
export function orbitRuns(entry: StageEntry | undefined, sounding: boolean, options: StageOptions): boolean {
  return entry !== undefined && entry.featured && sounding && options.adaptive && !options.reducedMotion && !options.immersive;
}

/** Where the orbit's dot is and how strongly it shows, for a word from start to end. */
export function orbitPhase(time: number, start: number, end: number): { p: number; fade: number; theta: number } {
  const p = clamp((time - start) / (end - start), 0, 1);
  return { p, fade: Math.min(1, 8 * p, 8 * (1 - p)), theta: -0.5 + p * 1.6 * Math.PI };
}

/** Widest a whole line may measure at its largest size before it is cut into two rows. */
export const ROW_LIMIT_PX = 1000;

/**
 * One row, or two cut at the word gap that makes the wider half narrowest
 * (the first such gap on a tie). A single word is never cut.
 */
export function splitRows(label: string, measure: (text: string) => number, limit = ROW_LIMIT_PX): string[] {
  if (measure(label) <= limit) return [label];
  const words = label.split(/\s+/).filter((word) => word !== '');
  if (words.length < 2) return [label];
  let best: string[] = [label];
  let bestWidth = Number.POSITIVE_INFINITY;
  for (let cut = 1; cut < words.length; cut += 1) {
    const top = words.slice(0, cut).join(' ');
    const bottom = words.slice(cut).join(' ');
    const wider = Math.max(measure(top), measure(bottom));
    if (wider < bestWidth) {
      bestWidth = wider;
      best = [top, bottom];
    }
  }
  return best;
}

const SYMBOLS: ReadonlyMap<string, string> = new Map([
  ['time', '\u25F7'],
  ['minute', '\u25F7'],
  ['wait', '\u231B'],
  ['love', '\u2665'],
  ['heart', '\u2665'],
  ['night', '\u263E'],
  ['moon', '\u263E'],
  ['sun', '\u2600'],
  ['light', '\u2726'],
  ['stars', '\u2726'],
  ['star', '\u2605'],
  ['rain', '\u2602'],
  ['fire', '\u2668'],
  ['world', '\u25CE'],
  ['music', '\u266B'],
  ['home', '\u2302'],
  ['eyes', '\u25C9'],
  ['fly', '\u27B6'],
  ['quiet', '\u25CC'],
  ['color', '\u273F'],
  ['away', '\u279C'],
  ['space', '\u2727'],
]);

/** The symbol drawn after a word in the visual presets, if the word has one. */
export function symbolFor(label: string): string | undefined {
  return SYMBOLS.get(label.toLowerCase().replace(/[^a-z]/g, ''));
}

export function showsSymbols(style: string): boolean {
  return style === 'visual' || style === 'lens-visual';
}

/** The text drawn for an entry: trimmed, and in the visual presets followed by its symbol. */
export function stageLabel(text: string, style: string): string {
  const label = text.trim();
  if (!showsSymbols(style)) return label;
  const symbol = symbolFor(label);
  return symbol === undefined ? label : `${label} ${symbol}`;
}

/** Short word entries (up to three parts) are drawn large; lines and long words smaller. */
export function isShortEntry(entry: StageEntry): boolean {
  if (entry.line) return false;
  return entry.text.trim().split(/\s+/).filter((part) => part !== '').length <= 3;
}

/** The ink canvas's height for a stage canvas box: its aspect at 1200 px wide, within 240 … 1600. */
export function inkHeightFor(boxWidth: number, boxHeight: number): number {
  return clamp(Math.round((1200 * boxHeight) / boxWidth), 240, 1600);
}

/** The uniforms a style preset sets: the lens bend and the ship tilt. */
export function styleUniforms(style: string): { lens: number; ship: number } {
  return {
    lens: style === 'lens' || style === 'lens-visual' ? 1 : 0,
    ship: style === 'ship' ? 1 : 0,
  };
}
