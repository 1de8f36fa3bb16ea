/**
 * The three.js side of the lyric stage: renderer, ink texture, the bending
 * material on a 2 × 2 plane, scene and camera. The ink goes up to the GPU as
 * the canvas stores it, since the upload is where a software renderer spends
 * its time.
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
import inkDirect from './shaders/ink-direct.glsl?raw';
import fragmentMain from './shaders/stage.frag.glsl?raw';
import vertexShader from './shaders/stage.vert.glsl?raw';

export interface StageGraphics {
  readonly renderer: WebGLRenderer;
  readonly uniforms: { lens: IUniform<number>; ship: IUniform<number> };
  /** Marks the ink for upload and draws the quad. */
  draw(): void;
  /** Releases the GPU copies of the ink, as a change of its size needs. */
  releaseInk(): void;
  dispose(): void;
}

/** A texture of the ink with the stage's filtering: linear, without mipmaps. */
export function inkTexture(ink: HTMLCanvasElement): CanvasTexture {
  const texture = new CanvasTexture(ink);
  texture.minFilter = LinearFilter;
  texture.generateMipmaps = false;
  return texture;
}

/** How the ink goes up to the GPU and how the fragment program reads it there. */
export interface InkUpload {
  /** GLSL defining `vec4 inkAt(vec2 uv)`, the ink's straight colour at a point of the quad. */
  readonly fetch: string;
  texture(ink: HTMLCanvasElement): CanvasTexture;
  /** How many textures of the ink are written in turn. */
  readonly copies: 1 | 2;
}

/**
 * The stage's upload: the canvas as it is stored, top row first with its alpha
 * multiplied in, so the browser only copies. Two copies are written in turn: a
 * software GL stack makes an upload into a texture that the previous, still
 * unfinished draw reads wait for that draw.
 */
export const DIRECT_INK: InkUpload = {
  fetch: inkDirect,
  texture(ink) {
    const texture = inkTexture(ink);
    texture.flipY = false;
    texture.premultiplyAlpha = true;
    return texture;
  },
  copies: 2,
};

/** The stage's graphics and the scene and camera they render. */
export interface StageParts extends StageGraphics {
  readonly scene: Scene;
  readonly camera: Camera;
}

/** Raises when no WebGL 2 renderer can be made. */
export function buildStageGraphics(ink: HTMLCanvasElement, upload: InkUpload): StageParts {
  // No depth buffer: the quad is drawn without a depth test, and a multisampled one is megabytes
  // that a software GL stack keeps in memory and clears on every drawing.
  const renderer = new WebGLRenderer({ alpha: true, antialias: true, depth: false, powerPreference: 'low-power' });
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 1.5));
  const first = upload.texture(ink);
  const textures = [first, upload.copies === 2 ? upload.texture(ink) : first] as const;
  let front: 0 | 1 = 0;
  const uniforms = { ink: { value: textures[0] as CanvasTexture }, lens: { value: 0 }, ship: { value: 0 } };
  const material = new ShaderMaterial({
    uniforms,
    vertexShader,
    fragmentShader: `${fragmentMain}\n${upload.fetch}`,
    transparent: true,
    depthTest: false,
  });
  const geometry = new PlaneGeometry(2, 2, 1, 1);
  const scene = new Scene();
  scene.add(new Mesh(geometry, material));
  // The vertex shader writes clip space itself; the camera only satisfies render().
  const camera = new Camera();
  const release = (): void => {
    for (const t of new Set(textures)) t.dispose();
  };
  return {
    renderer,
    uniforms,
    scene,
    camera,
    draw() {
      front = front === 0 ? 1 : 0;
      const next = textures[front];
      next.needsUpdate = true;
      uniforms.ink.value = next;
      renderer.render(scene, camera);
    },
    releaseInk: release,
    dispose() {
      geometry.dispose();
      release();
      material.dispose();
      renderer.dispose();
      renderer.forceContextLoss();
    },
  };
}

/** Raises when no WebGL 2 renderer can be made. */
export function createStageGraphics(ink: HTMLCanvasElement): StageGraphics {
  return buildStageGraphics(ink, DIRECT_INK);
}
