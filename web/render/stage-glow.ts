/**
 * The sounding word's glow, blurred once and reused. A canvas shadow is
 * blurred anew on every fill, and on this stage that blur cost about three
 * quarters of an ink frame (1.4 of 1.9 ms in WebKitGTK) while the word it
 * blurs stays the same for dozens of frames. The glow is cast once into a
 * canvas of its own, as the shadow alone, and laid under the text from there.
 */
import type { Glow, GlowPainter, InkContext } from './stage-ink';
import { rowOffsets } from './stage-text';

/**
 * Glows kept: the one in use and the one before it, for a scale that swings back across a step.
 * A glow is found again only by the frames right after it, and a lit line's can take 2 MB.
 */
const KEPT_GLOWS = 2;

interface CastGlow {
  canvas: HTMLCanvasElement;
  /** Where the text's centre lies in the canvas. */
  centreX: number;
  centreY: number;
  /** Canvas pixels per pixel of the text's frame. */
  scale: number;
}

/**
 * The glow is cast at the ink's own resolution, with the ink's blur, and laid
 * at exactly the text's size. Its scale is taken in steps of 10 %, so the
 * blur stays within 5 % of the canvas shadow's while an entry grows or slides,
 * and a glow serves the frames of a step instead of being cast for each.
 */
const SCALE_STEP = Math.log(1.1);

function scaleStep(scale: number): number {
  return Math.round(Math.log(Math.max(scale, 1e-3)) / SCALE_STEP);
}

function glowKey(glow: Glow): string {
  return `${glow.font}|${glow.colour}|${glow.blur}|${scaleStep(glow.scale)}|${glow.rowStep}|${glow.rows.join('\n')}`;
}

/**
 * Casts the shadow alone: the text is set one canvas width to the left of
 * the canvas and its shadow pushed back by as much, so only the shadow lands.
 */
function cast(glow: Glow, canvas: HTMLCanvasElement): CastGlow | null {
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return null;
  const scale = Math.exp(scaleStep(glow.scale) * SCALE_STEP);
  const offsets = rowOffsets(glow.rows.length, glow.rowStep);
  let halfWidth = 0;
  let top = 0;
  let bottom = 0;
  glow.extents.forEach((extent, r) => {
    halfWidth = Math.max(halfWidth, extent.left, extent.right);
    const y = offsets[r] ?? 0;
    top = Math.max(top, extent.ascent - y);
    bottom = Math.max(bottom, extent.descent + y);
  });
  // A canvas shadow is a Gaussian of σ = blur / 2; four σ out it is below a tenth of a level.
  const margin = Math.ceil(2 * glow.blur) + 2;
  const centreX = Math.ceil(halfWidth * scale) + margin;
  const centreY = Math.ceil(top * scale) + margin;
  // Sizing the canvas resets its context, so the drawing state is set after it.
  canvas.width = 2 * centreX;
  canvas.height = centreY + Math.ceil(bottom * scale) + margin;
  context.font = glow.font;
  context.textAlign = 'center';
  context.textBaseline = 'middle';
  context.fillStyle = '#000000';
  context.shadowColor = glow.colour;
  context.shadowBlur = glow.blur;
  context.shadowOffsetX = canvas.width;
  context.setTransform(scale, 0, 0, scale, centreX - canvas.width, centreY);
  glow.rows.forEach((row, r) => context.fillText(row, 0, offsets[r] ?? 0));
  return { canvas, centreX, centreY, scale };
}

/** A glow painter that keeps the last few glows it cast, in canvases it reuses. */
export function createGlowCache(): GlowPainter {
  const kept = new Map<string, CastGlow>();
  return (context: InkContext, glow: Glow): void => {
    const key = glowKey(glow);
    let found = kept.get(key);
    if (found) {
      // Most recently used last, so the oldest goes first.
      kept.delete(key);
    } else {
      const oldest = kept.size >= KEPT_GLOWS ? kept.keys().next().value : undefined;
      const reused = oldest === undefined ? undefined : kept.get(oldest);
      if (oldest !== undefined) kept.delete(oldest);
      const made = cast(glow, reused?.canvas ?? document.createElement('canvas'));
      if (!made) return;
      found = made;
    }
    kept.set(key, found);
    // A blur has nothing sharp for smoothing to keep, and the unsmoothed draw of a turned image
    // costs less than half as much (about 0.2 against 0.5 ms for a word in WebKitGTK).
    // The entry's restore turns smoothing back on.
    context.imageSmoothingEnabled = false;
    const { canvas, centreX, centreY, scale } = found;
    context.drawImage(canvas, -centreX / scale, -centreY / scale, canvas.width / scale, canvas.height / scale);
  };
}
