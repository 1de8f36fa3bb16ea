/**
 * Paints one frame of the lyric stage into the ink canvas: the entries of the
 * visible window as italic text, the sounding one with its gradient and glow,
 * and a featured word's orbit. Only the 2D context is touched, so a recording
 * fake can stand in for it.
 */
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
 * The stage's font families, after the italic weight and size. The bundled
 * Inter follows the Segoe faces so the canvas looks alike where they are
 * missing; the symbol face covers the glyphs Inter lacks.
 */
export const STAGE_FONT_FAMILIES = '"Segoe UI Variable", "Segoe UI", "Inter Variable", "Mirl Symbols", sans-serif';

export function stageFont(size: number): string {
  return `italic 750 ${size}px ${STAGE_FONT_FAMILIES}`;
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

/** Drawn rows of whole-line texts; valid for one ink height and font. */
export type SplitCache = Map<string, string[]>;

const ORBIT_TURN = -0.18;

/** Draws one frame; where each entry went is written into `drawn`, so a click can find it. */
export function drawInk(context: InkContext, frame: InkFrame, splitCache: SplitCache, drawn: DrawnEntry[] = []): void {
  const h = frame.height;
  context.clearRect(0, 0, INK_WIDTH, h);
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  drawn.length = 0;
  for (let i = frame.first; i <= frame.last; i += 1) {
    const entry = frame.entries[i];
    if (entry) drawn.push(drawEntry(context, frame, splitCache, entry, i));
  }
}

function drawEntry(
  context: InkContext,
  frame: InkFrame,
  splitCache: SplitCache,
  entry: StageEntry,
  i: number,
): DrawnEntry {
  const h = frame.height;
  const d = i - frame.animated;
  const y = 0.52 * h + d * h * (entry.line ? 0.3 : 0.23);
  const nextTime = frame.entries[i + 1]?.time;
  const size = (isShortEntry(entry) ? 0.17 * h : 0.105 * h) * entryScale(entry, frame.time, frame.reducedMotion, nextTime);
  // The font goes to whole pixels and a scale makes up the rest: WebKit keeps every font size a
  // canvas was given in its caches for good, so sizes that animate would grow memory frame by frame.
  const fontSize = Math.max(1, Math.round(size));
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
  const rows = rowsFor(context, splitCache, entry, label, h);
  context.font = stageFont(fontSize);
  const widest = glyphScale * Math.max(...rows.map((row) => context.measureText(row).width));
  const fit = Math.min(1, (1020 - 2 * Math.abs(offset.x)) / Math.max(1, widest));

  context.save();
  context.translate(INK_WIDTH / 2 + offset.x, y);
  context.rotate(offset.rotation);
  context.scale(fit * offset.depth, fit * offset.depth);
  context.globalAlpha = Math.max(0, 1 - 0.24 * Math.abs(d));
  context.fillStyle = frame.colour;
  if (i === frame.current && frame.sounding) {
    context.globalAlpha = 1;
    if (entry.end !== undefined && orbitRuns(entry, true, frame.adaptive, frame.reducedMotion, frame.immersive)) {
      drawOrbit(context, frame, entry.time, entry.end, glyphScale * context.measureText(label).width, size);
    }
    const gradient = context.createLinearGradient(-0.7 * size, -0.5 * size, 0.7 * size, 0.5 * size);
    gradient.addColorStop(0, frame.colour);
    gradient.addColorStop(0.5, '#f4fbff');
    gradient.addColorStop(1, frame.colour);
    context.fillStyle = gradient;
    context.shadowColor = frame.colour;
    context.shadowBlur = frame.reducedMotion ? 0 : frame.immersive ? 18 : 9;
  }
  context.scale(glyphScale, glyphScale);
  rows.forEach((row, r) => {
    context.fillText(row, 0, ((r - (rows.length - 1) / 2) * size * 1.16) / glyphScale);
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
function rowsFor(context: InkContext, splitCache: SplitCache, entry: StageEntry, label: string, h: number): string[] {
  const cached = splitCache.get(label);
  if (cached) return cached;
  if (!entry.line) return [label];
  context.font = stageFont(0.105 * h * 1.3);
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
