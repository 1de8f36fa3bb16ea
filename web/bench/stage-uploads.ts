/**
 * The ways the stage's ink could go up to the GPU, for the benchmark that
 * keeps the stage's choice honest and the test that proves its picture. All
 * three give the same picture:
 * - "three-default": three.js's usual upload, flipped upright and
 *   un-premultiplied by the browser on the CPU. The baseline.
 * - "unflipped": un-premultiplied by the browser but left top row first;
 *   the shader flips v.
 * - "direct": the stage's own (DIRECT_INK).
 */
import { buildStageGraphics, DIRECT_INK, inkTexture, type InkUpload, type StageGraphics } from '../render/stage-graphics';
import inkUnflipped from './shaders/ink-unflipped.glsl?raw';
import inkUpright from './shaders/ink-upright.glsl?raw';

export type UploadPath = 'three-default' | 'unflipped' | 'direct';

export const UPLOAD_PATHS: readonly UploadPath[] = ['three-default', 'unflipped', 'direct'];

const UPLOADS: Record<UploadPath, InkUpload> = {
  'three-default': { fetch: inkUpright, texture: inkTexture, copies: 2 },
  unflipped: {
    fetch: inkUnflipped,
    texture(ink) {
      const texture = inkTexture(ink);
      texture.flipY = false;
      return texture;
    },
    copies: 2,
  },
  direct: DIRECT_INK,
};

export interface BenchGraphics extends StageGraphics {
  /** Draws the quad with the ink already on the GPU. */
  present(): void;
}

/** The stage's graphics on an upload path, with one ink texture or two written in turn. */
export function benchGraphics(ink: HTMLCanvasElement, path: UploadPath, copies: 1 | 2 = 2): BenchGraphics {
  const parts = buildStageGraphics(ink, { ...UPLOADS[path], copies });
  return { ...parts, present: () => parts.renderer.render(parts.scene, parts.camera) };
}
