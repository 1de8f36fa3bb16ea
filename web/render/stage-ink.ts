/**
 * Paints one frame of the lyric stage into the ink canvas: the entries of the
 * visible window as italic text, the sounding one with its gradient and glow,
 * and a featured word's orbit. Only the 2D context is touched, so a recording
 * fake can stand in for it.
 */
import type { InkFrame } from './stage-frame';
import type { DrawnEntry } from './stage-hit';
import {
  blendedOffset,
  clamp,
  entryScale,
  isShortEntry,
  orbitPhase,
  orbitRuns,
  ROW_LIMIT_PX,
  splitRows,
  stageLabel,
  type EntryOffset,
  type StageEntry,
} from './stage-math';
import {
  measureIn,
  rowOffsets,
  stageFont,
  useFont,
  type FontInUse,
  type MeasureCache,
  type TextExtent,
  type TextMeasure,
} from './stage-text';
import { SUBTITLE_ROW_STEP, SUBTITLE_SCALE, subtitleFont, wrapRows } from './stage-subtitle';

/** Width of the ink canvas; its height follows the stage canvas's aspect. */
export const INK_WIDTH = 1200;

/** The part of the 2D context the ink drawing uses. */
export type InkContext = Pick<
  CanvasRenderingContext2D,
  | 'save'
  | 'restore'
  | 'clearRect'
  | 'translate'
  | 'rotate'
  | 'scale'
  | 'fillText'
  | 'drawImage'
  | 'measureText'
  | 'beginPath'
  | 'ellipse'
  | 'arc'
  | 'stroke'
  | 'fill'
  | 'createLinearGradient'
  | 'font'
  | 'textAlign'
  | 'textBaseline'
  | 'globalAlpha'
  | 'fillStyle'
  | 'strokeStyle'
  | 'lineWidth'
  | 'shadowColor'
  | 'shadowBlur'
  | 'imageSmoothingEnabled'
>;

/**
 * A 2D canvas for the ink, drawn by the CPU. On a software GL stack an
 * accelerated canvas costs about ten times more for the glow's blur (18 ms
 * against 2 ms per frame in WebKitGTK on llvmpipe), and the direct upload of
 * a CPU canvas is a plain copy. `willReadFrequently` is the standard way to
 * ask a browser for such a canvas.
 */
export function createInkCanvas(
  height: number,
  accelerated = false,
): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } | null {
  const canvas = document.createElement('canvas');
  canvas.width = INK_WIDTH;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: !accelerated });
  return context ? { canvas, context } : null;
}

/** The glow under a sounding text: its rows as drawn at the context's origin, and the shadow it casts. */
export interface Glow {
  rows: readonly string[];
  /** How far each row's glyphs reach in the font. */
  extents: readonly TextExtent[];
  font: string;
  /** Distance between the rows' middles. */
  rowStep: number;
  colour: string;
  /** The shadow's blur on the ink, whatever the scale the text is drawn at, as a canvas shadow's is. */
  blur: number;
  /** Ink pixels per pixel of the text's frame: the scale of the current transform. */
  scale: number;
}

/**
 * Lays the glow of a text under it, in the context's current frame, as the text's own shadow
 * would fall. It is called inside the entry's saved state, so what it sets ends with the entry.
 */
export type GlowPainter = (context: InkContext, glow: Glow) => void;

/** Drawn rows of whole-line texts and of subtitles; valid for one ink height and font. */
export type SplitCache = Map<string, string[]>;

const ORBIT_TURN = -0.18;
/** The largest an entry grows: texts are cut into rows at this size, so rows stay put while it grows. */
const PEAK_SCALE = 1.3;

/** Draws one frame; where each entry went is written into `drawn`, so a click can find it. */
export function drawInk(
  context: InkContext,
  frame: InkFrame,
  splitCache: SplitCache,
  glows: GlowPainter,
  drawn: DrawnEntry[] = [],
  measures: MeasureCache = new Map(),
): void {
  const h = frame.height;
  context.clearRect(0, 0, INK_WIDTH, h);
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  // Every entry and subtitle is drawn in the accent inside its own saved state, which the
  // restore after it brings back: set once here rather than parsed again for each.
  context.fillStyle = frame.options.colour;
  drawn.length = 0;
  // Entries of a kind share their font, which the context is then given once.
  const tools: EntryTools = { splitCache, measures, glows, fontInUse: { font: '' } };
  const subtitle = layOutSubtitle(context, frame, tools);
  for (let i = frame.first; i <= frame.last; i += 1) {
    const entry = frame.entries[i];
    if (!entry) continue;
    // The entries from the current one down make room for its subtitle, the one sliding in gradually.
    const drop = subtitle && i >= frame.current ? subtitle.drop * clamp(i - frame.animated, 0, 1) : 0;
    const layout = layOut(context, frame, tools, entry, i);
    layout.y += drop;
    const lit = i === frame.current && frame.sounding;
    paintEntry(context, frame, tools, entry, layout, lit);
    if (subtitle && i === frame.current) paintSubtitle(context, frame, tools, layout, subtitle, lit);
    drawn.push(drawnPlace(entry, layout));
  }
}

/** What one frame's entries share: the caches, the glow painter and the font the context has. */
interface EntryTools {
  splitCache: SplitCache;
  measures: MeasureCache;
  glows: GlowPainter;
  fontInUse: FontInUse;
}

/** Where and how large one entry is drawn, and in which rows. */
interface EntryLayout {
  /** Distance from the animated index, in entries. */
  d: number;
  y: number;
  /** The text's size, grown by the entry's scale. */
  size: number;
  /** The whole-pixel size of the font, and the scale that takes it to `size`. */
  fontSize: number;
  glyphScale: number;
  font: string;
  label: string;
  rows: string[];
  extents: TextMeasure[];
  /** The widest row at `size`. */
  widest: number;
  offset: EntryOffset;
  fit: number;
}

/** An entry's text size before it grows: short words large, lines and long words smaller. */
function baseSizeOf(entry: StageEntry, h: number): number {
  return isShortEntry(entry) ? 0.17 * h : 0.105 * h;
}

/** How far apart entries of this kind sit. */
function entryStep(entry: StageEntry, h: number): number {
  return h * (entry.line ? 0.3 : 0.23);
}

/** How far the entry's rows reach either side of its middle, in its frame before its depth. */
function halfHeightOf(layout: EntryLayout): number {
  return ((layout.rows.length * layout.size * 1.16) / 2) * layout.fit;
}

function layOut(context: InkContext, frame: InkFrame, tools: EntryTools, entry: StageEntry, i: number): EntryLayout {
  const { options } = frame;
  const h = frame.height;
  const d = i - frame.animated;
  const baseSize = baseSizeOf(entry, h);
  const size = baseSize * entryScale(entry, frame.time, options.reducedMotion, frame.entries[i + 1]?.time);
  // One font per kind of entry, in whole pixels, and a scale makes up the size. Each new font size
  // costs WebKitGTK a font lookup of several milliseconds and stays in its caches for good, so a
  // font that followed a growing word would stall frames and grow memory.
  const fontSize = Math.max(1, Math.round(baseSize));
  const glyphScale = size / fontSize;
  const label = stageLabel(entry.text, options.style);
  const offset = blendedOffset(i, frame.animated, frame.phrase, frame.blend, options);
  const rows = rowsFor(context, tools, entry, label, h);
  const font = stageFont(fontSize);
  useFont(context, tools.fontInUse, font);
  const extents = rows.map((row) => measureIn(context, tools.measures, font, row));
  const widest = glyphScale * Math.max(...extents.map((extent) => extent.width));
  const fit = Math.min(1, (1020 - 2 * Math.abs(offset.x)) / Math.max(1, widest));
  const y = 0.52 * h + d * entryStep(entry, h);
  return { d, y, size, fontSize, glyphScale, font, label, rows, extents, widest, offset, fit };
}

function paintEntry(context: InkContext, frame: InkFrame, tools: EntryTools, entry: StageEntry, layout: EntryLayout, lit: boolean): void {
  const { offset, fit, glyphScale, rows, fontSize } = layout;
  context.save();
  context.translate(INK_WIDTH / 2 + offset.x, layout.y);
  context.rotate(offset.rotation);
  context.scale(fit * offset.depth, fit * offset.depth);
  context.globalAlpha = Math.max(0, 1 - 0.24 * Math.abs(layout.d));
  if (lit) lightUp(context, frame, tools, entry, layout);
  context.scale(glyphScale, glyphScale);
  const rowStep = fontSize * 1.16;
  const { reducedMotion, immersive, colour } = frame.options;
  const blur = reducedMotion ? 0 : immersive ? 18 : 9;
  if (lit && blur > 0) {
    const scale = fit * offset.depth * glyphScale;
    tools.glows(context, { rows, extents: layout.extents, font: layout.font, rowStep, colour, blur, scale });
  }
  const offsets = rowOffsets(rows.length, rowStep);
  rows.forEach((row, r) => {
    context.fillText(row, 0, offsets[r] ?? 0);
  });
  context.restore();
}

/** The sounding entry: full alpha, its orbit when featured, and the light gradient. */
function lightUp(context: InkContext, frame: InkFrame, tools: EntryTools, entry: StageEntry, layout: EntryLayout): void {
  const { size, glyphScale, font, label } = layout;
  const { colour } = frame.options;
  context.globalAlpha = 1;
  if (entry.end !== undefined && orbitRuns(entry, true, frame.options)) {
    const labelWidth = glyphScale * measureIn(context, tools.measures, font, label).width;
    drawOrbit(context, frame, entry.time, entry.end, labelWidth, size);
  }
  const gradient = context.createLinearGradient(-0.7 * size, -0.5 * size, 0.7 * size, 0.5 * size);
  gradient.addColorStop(0, colour);
  gradient.addColorStop(0.5, '#f4fbff');
  gradient.addColorStop(1, colour);
  context.fillStyle = gradient;
}

function drawnPlace(entry: StageEntry, layout: EntryLayout): DrawnEntry {
  const { offset, fit } = layout;
  return {
    time: entry.time,
    x: INK_WIDTH / 2 + offset.x,
    y: layout.y,
    rotation: offset.rotation,
    scale: fit * offset.depth,
    halfWidth: layout.widest / 2,
    halfHeight: (layout.rows.length * layout.size * 1.16) / 2,
  };
}

/** Rows from the cache; a whole line not seen yet is measured at its largest size and cut if too wide. */
function rowsFor(context: InkContext, tools: EntryTools, entry: StageEntry, label: string, h: number): string[] {
  const { splitCache } = tools;
  const cached = splitCache.get(label);
  if (cached) return cached;
  if (!entry.line) return [label];
  useFont(context, tools.fontInUse, stageFont(0.105 * h * PEAK_SCALE));
  const rows = splitRows(label, (text) => context.measureText(text).width);
  splitCache.set(label, rows);
  return rows;
}

/** The current entry's subtitle in this frame. */
interface SubtitleLayout {
  font: string;
  fontSize: number;
  rows: string[];
  /** The drawn size of its text. */
  size: number;
  /** How far the entries below move down to make room for it. */
  drop: number;
}

function layOutSubtitle(context: InkContext, frame: InkFrame, tools: EntryTools): SubtitleLayout | null {
  const entry = frame.entries[frame.current];
  if (frame.subtitle.length === 0 || !entry) return null;
  const own = layOut(context, frame, tools, entry, frame.current);
  const baseSize = SUBTITLE_SCALE * baseSizeOf(entry, frame.height);
  const size = SUBTITLE_SCALE * own.size;
  // Whole pixels, as for the entries' fonts, and a scale makes up the size.
  const fontSize = Math.max(1, Math.round(baseSize));
  const font = subtitleFont(fontSize);
  useFont(context, tools.fontInUse, font);
  const limit = (ROW_LIMIT_PX * fontSize) / (baseSize * PEAK_SCALE);
  const rows = frame.subtitle.flatMap((text) => subtitleRows(context, tools, font, text, limit));
  // The entries below move only as far as the rows (and half a row of air) need beyond the room
  // the usual spacing leaves, taking the next entry to be as tall as this one.
  const depth = own.offset.depth;
  const room = Math.max(0, entryStep(entry, frame.height) - 2 * halfHeightOf(own) * depth);
  const needed = (rows.length + 0.5) * SUBTITLE_ROW_STEP * size * depth;
  return { font, fontSize, rows, size, drop: Math.max(0, needed - room) };
}

/** A subtitle text's rows, from the cache or wrapped to `limit` in the context's font. */
function subtitleRows(context: InkContext, tools: EntryTools, font: string, text: string, limit: number): string[] {
  // Labels are trimmed, so no whole line's key starts with a line break.
  const key = `\n${font}\n${text}`;
  const cached = tools.splitCache.get(key);
  if (cached) return cached;
  const rows = wrapRows(text, (row) => context.measureText(row).width, limit);
  tools.splitCache.set(key, rows);
  return rows;
}

/** The subtitle under its entry, upright, in the entry's place and turn and with its alpha. */
function paintSubtitle(context: InkContext, frame: InkFrame, tools: EntryTools, layout: EntryLayout, subtitle: SubtitleLayout, lit: boolean): void {
  const { offset } = layout;
  const glyphScale = subtitle.size / subtitle.fontSize;
  useFont(context, tools.fontInUse, subtitle.font);
  const widths = subtitle.rows.map((row) => measureIn(context, tools.measures, subtitle.font, row).width);
  const fit = Math.min(1, (1020 - 2 * Math.abs(offset.x)) / Math.max(1, glyphScale * Math.max(...widths)));
  // Below the entry's own rows as they are drawn.
  const top = halfHeightOf(layout);
  context.save();
  context.translate(INK_WIDTH / 2 + offset.x, layout.y);
  context.rotate(offset.rotation);
  context.scale(offset.depth, offset.depth);
  context.translate(0, top);
  context.scale(glyphScale * fit, glyphScale * fit);
  context.globalAlpha = lit ? 1 : Math.max(0, 1 - 0.24 * Math.abs(layout.d));
  const rowStep = SUBTITLE_ROW_STEP * subtitle.fontSize;
  subtitle.rows.forEach((row, r) => {
    context.fillText(row, 0, (r + 0.5) * rowStep);
  });
  context.restore();
}

function drawOrbit(context: InkContext, frame: InkFrame, start: number, end: number, labelWidth: number, size: number): void {
  const { fade, theta } = orbitPhase(frame.time, start, end);
  const { colour } = frame.options;
  const rx = labelWidth * 0.56 + 22;
  const ry = size * 0.58;
  context.save();
  context.globalAlpha = fade * 0.65;
  context.strokeStyle = colour;
  context.lineWidth = 1.2;
  context.beginPath();
  context.ellipse(0, 0, rx, ry, ORBIT_TURN, 0, Math.PI * 2);
  context.stroke();
  context.rotate(ORBIT_TURN);
  context.fillStyle = '#ffffff';
  context.shadowColor = colour;
  context.shadowBlur = 18;
  context.beginPath();
  context.arc(Math.cos(theta) * rx, Math.sin(theta) * ry, 3.5, 0, Math.PI * 2);
  context.fill();
  context.restore();
}
