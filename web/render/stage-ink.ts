/**
 * Paints one frame of the lyric stage into the ink canvas: the entries of the
 * visible window as italic text, the sounding one with its gradient and glow,
 * and a featured word's orbit. Only the 2D context is touched, so a recording
 * fake can stand in for it.
 */
import { currentFontStacks } from './font-families';
import {
  blendedOffset,
  entryScale,
  isShortEntry,
  orbitPhase,
  orbitRuns,
  splitRows,
  stageLabel,
  type StageEntry,
} from './stage-math';
import type { DrawnEntry } from './stage-hit';

/** Width of the ink canvas; its height follows the stage canvas's aspect. */
export const INK_WIDTH = 1200;

/**
 * The stage's font at a size. Its families are the page's stage stack: the
 * bundled Inter follows the Segoe faces so the canvas looks alike where they
 * are missing, and the symbol face covers the glyphs Inter lacks.
 */
export function stageFont(size: number): string {
  return `italic 750 ${size}px ${currentFontStacks().stage}`;
}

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

/** Everything one ink frame shows, computed by the stage before drawing. */
export interface InkFrame {
  height: number;
  entries: readonly StageEntry[];
  first: number;
  last: number;
  current: number;
  animated: number;
  time: number;
  style: string;
  reducedMotion: boolean;
  colour: string;
  variationKey: string;
  adaptive: boolean;
  immersive: boolean;
  /** The current entry's phrase. */
  phrase: number;
  blend: number;
  sounding: boolean;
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

/** Lays the glow of a text under it, in the context's current frame, as the text's own shadow would fall. */
export type GlowPainter = (context: InkContext, glow: Glow) => void;

/** The rows' offsets from the text's middle: centred on it, `rowStep` apart. */
export function rowOffsets(count: number, rowStep: number): number[] {
  return Array.from({ length: count }, (_, r) => (r - (count - 1) / 2) * rowStep);
}

/** Drawn rows of whole-line texts; valid for one ink height and font. */
export type SplitCache = Map<string, string[]>;

/** How far a row's glyphs reach from its middle, as measureText reports them for centred text. */
export interface TextExtent {
  left: number;
  right: number;
  ascent: number;
  descent: number;
}

/** A text's advance width and how far its glyphs reach, as drawn: centred both ways. */
export type TextMeasure = TextExtent & { width: number };

/**
 * Measures of texts by font and text, valid while the page's fonts stay as they are. WebKitGTK
 * shapes the text anew on every measureText: a third of an ink frame for the window's texts, and
 * several milliseconds for a text it has not shaped before.
 */
export type MeasureCache = Map<string, TextMeasure>;

/** Enough for the texts of many tracks; past it the cache starts again. */
const MEASURES_KEPT = 2048;

function measureIn(context: InkContext, measures: MeasureCache, font: string, text: string): TextMeasure {
  const key = `${font}\n${text}`;
  let measure = measures.get(key);
  if (measure === undefined) {
    if (measures.size >= MEASURES_KEPT) measures.clear();
    const metrics = context.measureText(text);
    measure = {
      width: metrics.width,
      left: metrics.actualBoundingBoxLeft,
      right: metrics.actualBoundingBoxRight,
      ascent: metrics.actualBoundingBoxAscent,
      descent: metrics.actualBoundingBoxDescent,
    };
    measures.set(key, measure);
  }
  return measure;
}

const ORBIT_TURN = -0.18;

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
  drawn.length = 0;
  // Setting a font makes the canvas parse it again, even the same one; entries of a kind share theirs.
  const tools: EntryTools = { splitCache, measures, glows, fontInUse: { font: '' } };
  for (let i = frame.first; i <= frame.last; i += 1) {
    const entry = frame.entries[i];
    if (entry) drawn.push(drawEntry(context, frame, tools, entry, i));
  }
}

/** What one frame's entries share: the caches, the glow painter and the font the context has. */
interface EntryTools {
  splitCache: SplitCache;
  measures: MeasureCache;
  glows: GlowPainter;
  fontInUse: { font: string };
}

function useFont(context: InkContext, fontInUse: { font: string }, font: string): void {
  if (fontInUse.font === font) return;
  context.font = font;
  fontInUse.font = font;
}

function drawEntry(context: InkContext, frame: InkFrame, tools: EntryTools, entry: StageEntry, i: number): DrawnEntry {
  const { measures, glows, fontInUse } = tools;
  const h = frame.height;
  const d = i - frame.animated;
  const y = 0.52 * h + d * h * (entry.line ? 0.3 : 0.23);
  const nextTime = frame.entries[i + 1]?.time;
  const baseSize = isShortEntry(entry) ? 0.17 * h : 0.105 * h;
  const size = baseSize * entryScale(entry, frame.time, frame.reducedMotion, nextTime);
  // One font per kind of entry, in whole pixels, and a scale makes up the size. Each new font size
  // costs WebKitGTK a font lookup of several milliseconds and stays in its caches for good, so a
  // font that followed a growing word would stall frames and grow memory.
  const fontSize = Math.max(1, Math.round(baseSize));
  const glyphScale = size / fontSize;
  const label = stageLabel(entry.text, frame.style);
  const offset = blendedOffset(
    i,
    frame.animated,
    frame.style,
    frame.reducedMotion,
    frame.variationKey,
    frame.phrase,
    frame.adaptive,
    frame.blend,
  );
  const rows = rowsFor(context, tools, entry, label, h);
  const font = stageFont(fontSize);
  useFont(context, fontInUse, font);
  const extents = rows.map((row) => measureIn(context, measures, font, row));
  const widest = glyphScale * Math.max(...extents.map((extent) => extent.width));
  const fit = Math.min(1, (1020 - 2 * Math.abs(offset.x)) / Math.max(1, widest));

  context.save();
  context.translate(INK_WIDTH / 2 + offset.x, y);
  context.rotate(offset.rotation);
  context.scale(fit * offset.depth, fit * offset.depth);
  context.globalAlpha = Math.max(0, 1 - 0.24 * Math.abs(d));
  context.fillStyle = frame.colour;
  const lit = i === frame.current && frame.sounding;
  if (lit) {
    context.globalAlpha = 1;
    if (entry.end !== undefined && orbitRuns(entry, true, frame.adaptive, frame.reducedMotion, frame.immersive)) {
      drawOrbit(context, frame, entry.time, entry.end, glyphScale * measureIn(context, measures, font, label).width, size);
    }
    const gradient = context.createLinearGradient(-0.7 * size, -0.5 * size, 0.7 * size, 0.5 * size);
    gradient.addColorStop(0, frame.colour);
    gradient.addColorStop(0.5, '#f4fbff');
    gradient.addColorStop(1, frame.colour);
    context.fillStyle = gradient;
  }
  context.scale(glyphScale, glyphScale);
  const rowStep = fontSize * 1.16;
  const blur = frame.reducedMotion ? 0 : frame.immersive ? 18 : 9;
  const scale = fit * offset.depth * glyphScale;
  if (lit && blur > 0) glows(context, { rows, extents, font, rowStep, colour: frame.colour, blur, scale });
  const offsets = rowOffsets(rows.length, rowStep);
  rows.forEach((row, r) => {
    context.fillText(row, 0, offsets[r] ?? 0);
  });
  context.restore();
  return {
    time: entry.time,
    x: INK_WIDTH / 2 + offset.x,
    y,
    rotation: offset.rotation,
    scale: fit * offset.depth,
    halfWidth: widest / 2,
    halfHeight: (rows.length * size * 1.16) / 2,
  };
}

/** Rows from the cache; a whole line not seen yet is measured at its largest size and cut if too wide. */
function rowsFor(context: InkContext, tools: EntryTools, entry: StageEntry, label: string, h: number): string[] {
  const { splitCache } = tools;
  const cached = splitCache.get(label);
  if (cached) return cached;
  if (!entry.line) return [label];
  useFont(context, tools.fontInUse, stageFont(0.105 * h * 1.3));
  const rows = splitRows(label, (text) => context.measureText(text).width);
  splitCache.set(label, rows);
  return rows;
}

function drawOrbit(context: InkContext, frame: InkFrame, start: number, end: number, labelWidth: number, size: number): void {
  const { fade, theta } = orbitPhase(frame.time, start, end);
  const rx = labelWidth * 0.56 + 22;
  const ry = size * 0.58;
  context.save();
  context.globalAlpha = fade * 0.65;
  context.strokeStyle = frame.colour;
  context.lineWidth = 1.2;
  context.beginPath();
  context.ellipse(0, 0, rx, ry, ORBIT_TURN, 0, Math.PI * 2);
  context.stroke();
  context.rotate(ORBIT_TURN);
  context.fillStyle = '#ffffff';
  context.shadowColor = frame.colour;
  context.shadowBlur = 18;
  context.beginPath();
  context.arc(Math.cos(theta) * rx, Math.sin(theta) * ry, 3.5, 0, Math.PI * 2);
  context.fill();
  context.restore();
}
