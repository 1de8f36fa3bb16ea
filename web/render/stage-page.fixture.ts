/**
 * What the stage's browser tests and the stage benchmark put into a page:
 * the stage itself, the graphics on either upload path, and read-back of
 * pixels. Built into one script with bundleForPage; never part of the app.
 */
import { createLyricStage } from './lyric-stage';
import { createStageGraphics, type UploadPath } from './stage-graphics';
import { drawInk, INK_WIDTH } from './stage-ink';
import { expandStageEntries } from './stage-math';

export { createLyricStage, createStageGraphics, drawInk, expandStageEntries, INK_WIDTH };
export type { UploadPath };

/** RGBA rows top first, as on screen. */
export interface Pixels {
  width: number;
  height: number;
  data: number[];
}

/**
 * The WebGL canvas's current drawing buffer, top row first. Must run in the
 * same task as the drawing, before the page composites and the buffer is cleared.
 */
export function readCanvas(canvas: HTMLCanvasElement): Pixels {
  const gl = canvas.getContext('webgl2');
  if (!gl) throw new Error('the stage canvas has no WebGL 2 context');
  const width = gl.drawingBufferWidth;
  const height = gl.drawingBufferHeight;
  const raw = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, raw);
  const data = new Array<number>(raw.length);
  for (let y = 0; y < height; y += 1) {
    const from = (height - 1 - y) * width * 4;
    for (let x = 0; x < width * 4; x += 1) data[y * width * 4 + x] = raw[from + x] ?? 0;
  }
  return { width, height, data };
}

/** Waits for layout, observers and fonts to settle. */
export async function settle(): Promise<void> {
  await document.fonts.ready;
  for (let i = 0; i < 3; i += 1) await new Promise((resolve) => requestAnimationFrame(resolve));
}
