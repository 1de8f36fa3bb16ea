/**
 * What the stage's browser tests and the stage benchmark put into a page:
 * the stage itself, its graphics (and the benchmark's other upload paths),
 * counters of GPU work and read-back of pixels. Built into one script with
 * bundleForPage; never part of the app.
 */
import type { LyricLine } from '../lyrics/model';
import { createLyricStage } from './lyric-stage';
import { benchGraphics, type UploadPath } from '../bench/stage-uploads';
import { createStageGraphics } from './stage-graphics';
import { createGlowCache } from './stage-glow';
import { planFrame, type InkFrame } from './stage-frame';
import { createInkCanvas, drawInk, INK_WIDTH, type GlowPainter } from './stage-ink';
import { expandStageEntries } from './stage-math';
import type { StageOptions } from './stage-options';

export {
  benchGraphics,
  createGlowCache,
  createInkCanvas,
  createLyricStage,
  createStageGraphics,
  drawInk,
  expandStageEntries,
  INK_WIDTH,
};
export type { UploadPath };

/** The canvas's own shadow under the next fill, blurred on every fill: the picture the glow cache must give. */
export const shadowGlow: GlowPainter = (context, glow) => {
  context.shadowColor = glow.colour;
  context.shadowBlur = glow.blur;
};

/** RGBA rows top first, as on screen. */
export interface Pixels {
  width: number;
  height: number;
  data: Uint8Array;
}

/** Draw calls and texture uploads of every WebGL 2 context in the page since load. */
export const gpuCounts = { draws: 0, uploads: 0 };

function count<K extends 'drawElements' | 'drawArrays' | 'texSubImage2D' | 'texImage2D'>(
  name: K,
  field: keyof typeof gpuCounts,
): void {
  const proto = WebGL2RenderingContext.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
  const original = proto[name];
  if (!original) return;
  proto[name] = function counted(this: unknown, ...args: unknown[]) {
    gpuCounts[field] += 1;
    return original.apply(this, args);
  };
}

let counting = false;
export function installCounters(): void {
  if (counting || typeof WebGL2RenderingContext === 'undefined') return;
  counting = true;
  count('drawElements', 'draws');
  count('drawArrays', 'draws');
  count('texSubImage2D', 'uploads');
  count('texImage2D', 'uploads');
}

/**
 * The WebGL canvas's current drawing buffer, top row first. Must run in the
 * same task as the drawing, before the page composites and the buffer is cleared.
 */
export function readCanvas(canvas: HTMLCanvasElement): Pixels {
  const gl = canvas.getContext('webgl2');
  if (!gl) throw new Error('the canvas has no WebGL 2 context');
  const width = gl.drawingBufferWidth;
  const height = gl.drawingBufferHeight;
  const raw = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, raw);
  const data = new Uint8Array(raw.length);
  const row = width * 4;
  for (let y = 0; y < height; y += 1) data.set(raw.subarray((height - 1 - y) * row, (height - y) * row), y * row);
  return { width, height, data };
}

/** A region in fractions of the picture: x0, y0, x1, y1 from the top left. */
export type Region = [number, number, number, number];

export interface RegionStats {
  /** Pixels with alpha above 40. */
  inked: number;
  /** Inked pixels whose green and blue are both above 170: the sounding entry's light gradient on a red accent. */
  light: number;
  /** Centre of the inked pixels in fractions of the picture; NaN without ink. */
  cx: number;
  cy: number;
  /** Leftmost and rightmost inked column in fractions. */
  minX: number;
  maxX: number;
}

export function regionStats(pixels: Pixels, [x0, y0, x1, y1]: Region): RegionStats {
  const { width, height, data } = pixels;
  let inked = 0;
  let light = 0;
  let sx = 0;
  let sy = 0;
  let minX = Number.POSITIVE_INFINITY;
  let maxX = Number.NEGATIVE_INFINITY;
  for (let y = Math.floor(y0 * height); y < Math.min(height, Math.ceil(y1 * height)); y += 1) {
    for (let x = Math.floor(x0 * width); x < Math.min(width, Math.ceil(x1 * width)); x += 1) {
      const at = (y * width + x) * 4;
      if ((data[at + 3] ?? 0) <= 40) continue;
      inked += 1;
      if ((data[at + 1] ?? 0) > 170 && (data[at + 2] ?? 0) > 170) light += 1;
      sx += x;
      sy += y;
      minX = Math.min(minX, x);
      maxX = Math.max(maxX, x);
    }
  }
  return {
    inked,
    light,
    cx: inked ? sx / inked / width : Number.NaN,
    cy: inked ? sy / inked / height : Number.NaN,
    minX: inked ? minX / width : Number.NaN,
    maxX: inked ? maxX / width : Number.NaN,
  };
}

/** Centre, in fractions of the picture, of the opaque pixels within 40 levels of a colour; NaN when none. */
export function colourCentre(pixels: Pixels, [r, g, b]: readonly number[]): [number, number] {
  const { width, height, data } = pixels;
  let n = 0;
  let sx = 0;
  let sy = 0;
  for (let at = 0; at < data.length; at += 4) {
    if ((data[at + 3] ?? 0) < 200) continue;
    const near =
      Math.abs((data[at] ?? 0) - (r ?? 0)) <= 40 &&
      Math.abs((data[at + 1] ?? 0) - (g ?? 0)) <= 40 &&
      Math.abs((data[at + 2] ?? 0) - (b ?? 0)) <= 40;
    if (!near) continue;
    const pixel = at / 4;
    n += 1;
    sx += (pixel % width) + 0.5;
    sy += Math.floor(pixel / width) + 0.5;
  }
  return n ? [sx / n / width, sy / n / height] : [Number.NaN, Number.NaN];
}

/** One pixel at fractions of the picture. */
export function pixelAt(pixels: Pixels, fx: number, fy: number): number[] {
  const x = Math.min(pixels.width - 1, Math.floor(fx * pixels.width));
  const y = Math.min(pixels.height - 1, Math.floor(fy * pixels.height));
  const at = (y * pixels.width + x) * 4;
  return Array.from(pixels.data.subarray(at, at + 4));
}

/** Largest difference of any channel between two equally sized pictures, and how many values differ by more than `tolerance`. */
export function difference(a: Pixels, b: Pixels, tolerance: number): { max: number; over: number; inked: number } {
  let max = 0;
  let over = 0;
  let inked = 0;
  for (let i = 0; i < a.data.length; i += 1) {
    const d = Math.abs((a.data[i] ?? 0) - (b.data[i] ?? 0));
    max = Math.max(max, d);
    if (d > tolerance) over += 1;
    if (i % 4 === 3 && (a.data[i] ?? 0) > 0) inked += 1;
  }
  return { max, over, inked };
}

/** The ink frame the stage would draw for these lines at this time, for drawing outside a stage. */
export function inkFrameAt(
  lines: readonly LyricLine[],
  time: number,
  height: number,
  style: string,
  colour: string,
  options: Partial<Omit<StageOptions, 'style' | 'colour'>> = {},
): InkFrame {
  return planFrame(lines, expandStageEntries(lines), time, height, {
    style,
    colour,
    reducedMotion: options.reducedMotion ?? false,
    adaptive: options.adaptive ?? true,
    immersive: options.immersive ?? false,
    variationKey: options.variationKey ?? '',
  });
}

/** Waits for fonts and a few frames, so observers and layout have settled. */
export async function settle(): Promise<void> {
  await document.fonts.ready;
  for (let i = 0; i < 3; i += 1) await new Promise((resolve) => requestAnimationFrame(resolve));
}

let fakeNow = Number.NaN;

/** Stops the page's monotonic clock at `ms`; the stage's pacing then follows only setClock and advanceClock. */
export function setClock(ms: number): void {
  if (Number.isNaN(fakeNow)) performance.now = () => fakeNow;
  fakeNow = ms;
}

export function advanceClock(ms: number): void {
  setClock(fakeNow + ms);
}
