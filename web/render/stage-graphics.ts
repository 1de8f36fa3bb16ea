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
  readonly material: ShaderMaterial;
  readonly uniforms: { lens: IUniform<number>; ship: IUniform<number> };
  /** Marks the ink for upload and draws the quad. */
  draw(): void;
  /** Draws the quad with the ink already on the GPU. */
  present(): void;
  /** Releases the GPU copies of the ink, as a change of its size needs. */
  releaseInk(): void;
  dispose(): void;
}

/** Raises when no WebGL 2 renderer can be made. */
export function createStageGraphics(ink: HTMLCanvasElement, path: UploadPath = 'direct', inkCopies: 1 | 2 = 2): StageGraphics {
  const renderer = new WebGLRenderer({ alpha: true, antialias: true, powerPreference: 'low-power' });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 1.5));

  const defines: Record<string, number> = {};
  if (path !== 'three-default') defines['INK_UNFLIPPED'] = 1;
  if (path === 'direct') defines['INK_PREMULTIPLIED'] = 1;
  const makeTexture = (): CanvasTexture => {
    const texture = new CanvasTexture(ink);
    texture.minFilter = LinearFilter;
    texture.generateMipmaps = false;
    if (path !== 'three-default') texture.flipY = false;
    if (path === 'direct') texture.premultiplyAlpha = true;
    return texture;
  };
  // Two copies of the ink, written in turn: a software GL stack makes an upload into a texture
  // that the previous, still unfinished draw reads wait for that draw.
  const first = makeTexture();
  const textures = [first, inkCopies === 2 ? makeTexture() : first] as const;
  let front: 0 | 1 = 0;
  const uniforms = { ink: { value: textures[0] as CanvasTexture }, lens: { value: 0 }, ship: { value: 0 } };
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
    material,
    uniforms,
    draw() {
      front = front === 0 ? 1 : 0;
      const next = textures[front];
      next.needsUpdate = true;
      uniforms.ink.value = next;
      renderer.render(scene, camera);
    },
    releaseInk() {
      for (const t of new Set(textures)) t.dispose();
    },
    present() {
      renderer.render(scene, camera);
    },
    dispose() {
      geometry.dispose();
      for (const t of new Set(textures)) t.dispose();
      material.dispose();
      renderer.dispose();
      renderer.forceContextLoss();
    },
  };
}
