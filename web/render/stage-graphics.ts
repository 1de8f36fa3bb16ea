/**
 * The three.js side of the lyric stage: renderer, ink texture, the bending
 * material on a 2 × 2 plane, scene and camera. How the ink goes up to the GPU
 * is chosen here, because it is where a software renderer spends its time.
 */
import {
  Camera,
  CanvasTexture,
  LinearFilter,
  Mesh,
  PlaneGeometry,
  Scene,
  ShaderMaterial,
  WebGLRenderer,
  type IUniform,
} from 'three';
import fragmentShader from './shaders/stage.frag.glsl?raw';
import vertexShader from './shaders/stage.vert.glsl?raw';

/**
 * How the ink goes up to the GPU; all three give the same picture.
 * - "three-default": three.js's usual upload, flipped upright and
 *   un-premultiplied by the browser on the CPU. The baseline.
 * - "unflipped": un-premultiplied by the browser but left top row first;
 *   the shader flips v.
 * - "direct": the canvas as it is stored, top row first with its alpha
 *   multiplied in, so the browser only copies; the shader flips v and
 *   un-premultiplies each texel before filtering, as the GPU filters an
 *   un-premultiplied texture.
 */
export type UploadPath = 'three-default' | 'unflipped' | 'direct';

export const UPLOAD_PATHS: readonly UploadPath[] = ['three-default', 'unflipped', 'direct'];

export interface StageGraphics {
  readonly renderer: WebGLRenderer;
  readonly texture: CanvasTexture;
  readonly material: ShaderMaterial;
  readonly uniforms: { lens: IUniform<number>; ship: IUniform<number> };
  /** Marks the ink for upload and draws the quad. */
  draw(): void;
  /** Draws the quad with the ink already on the GPU. */
  present(): void;
  dispose(): void;
}

/** Raises when no WebGL 2 renderer can be made. */
export function createStageGraphics(ink: HTMLCanvasElement, path: UploadPath = 'direct'): StageGraphics {
  const renderer = new WebGLRenderer({ alpha: true, antialias: true, powerPreference: 'low-power' });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 1.5));

  const texture = new CanvasTexture(ink);
  texture.minFilter = LinearFilter;
  texture.generateMipmaps = false;
  const defines: Record<string, number> = {};
  if (path !== 'three-default') {
    texture.flipY = false;
    defines['INK_UNFLIPPED'] = 1;
  }
  if (path === 'direct') {
    texture.premultiplyAlpha = true;
    defines['INK_PREMULTIPLIED'] = 1;
  }

  const uniforms = { ink: { value: texture }, lens: { value: 0 }, ship: { value: 0 } };
  const material = new ShaderMaterial({
    uniforms,
    vertexShader,
    fragmentShader,
    transparent: true,
    depthTest: false,
    defines,
  });
  const geometry = new PlaneGeometry(2, 2, 1, 1);
  const scene = new Scene();
  scene.add(new Mesh(geometry, material));
  // The vertex shader writes clip space itself; the camera only satisfies render().
  const camera = new Camera();

  return {
    renderer,
    texture,
    material,
    uniforms,
    draw() {
      texture.needsUpdate = true;
      renderer.render(scene, camera);
    },
    present() {
      renderer.render(scene, camera);
    },
    dispose() {
      geometry.dispose();
      texture.dispose();
      material.dispose();
      renderer.dispose();
      renderer.forceContextLoss();
    },
  };
}
