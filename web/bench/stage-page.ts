/**
 * The stage benchmark's page: the stage's test fixture and the measurements
 * bench/stage.mjs runs in Chromium and in the real window. Built into one
 * script with bundleForPage; never part of the app.
 */
import type { LyricLine } from '../lyrics/model';
import { benchGraphics, UPLOAD_PATHS, type UploadPath } from './stage-uploads';
import {
  createGlowCache,
  createInkCanvas,
  createLyricStage,
  difference,
  drawInk,
  gpuCounts,
  inkFrameAt,
  installCounters,
  readCanvas,
  settle,
  type Pixels,
} from '../render/stage-page.fixture';
import type { InkFrame } from '../render/stage-frame';
import { inkHeightFor } from '../render/stage-math';

export * from '../render/stage-page.fixture';

/** Word-timed lines for benchmarks: a line every 4 s, four words of 0.9 s each. */
export function benchLines(count = 40): LyricLine[] {
  const texts = ['hold the night light', 'love is a star', 'rain falls on home', 'music fills the space'];
  const lines: LyricLine[] = [];
  for (let k = 0; k < count; k += 1) {
    const start = 2 + 4 * k;
    const words = (texts[k % texts.length] ?? '').split(' ').map((text, i) => ({
      time: start + 0.9 * i,
      text,
      end: start + 0.9 * (i + 1),
    }));
    lines.push({ time: start, text: words.map((w) => w.text).join(' '), words });
  }
  return lines;
}

/** A frame with the glowing current word and its plain neighbours. */
function benchFrame(inkHeight: number): InkFrame {
  return inkFrameAt(benchLines(4), 6.3, inkHeight, 'lens-visual', '#a5cee8', { variationKey: 'bench' });
}

/** Mean time to draw one ink frame, a one-pixel read forcing the drawing to finish. */
function inkDrawMean(inkHeight: number, accelerated: boolean, rounds: number): number {
  const made = createInkCanvas(inkHeight, accelerated);
  if (!made) return Number.NaN;
  const frame = benchFrame(inkHeight);
  const glows = createGlowCache();
  drawInk(made.context, frame, new Map(), glows);
  const times: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    const start = performance.now();
    drawInk(made.context, { ...frame, time: frame.time + round * 0.001 }, new Map(), glows);
    made.context.getImageData(0, 0, 1, 1);
    times.push(performance.now() - start);
  }
  return mean(times);
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}

function mean(values: number[]): number {
  return values.reduce((sum, v) => sum + v, 0) / Math.max(1, values.length);
}

export interface UploadPathTimes {
  path: UploadPath;
  /** Upload and draw until the GPU finished (one-pixel read-back): median and mean ms. */
  redraw: { median: number; mean: number };
  /** The same draw with the ink already on the GPU. */
  present: { median: number; mean: number };
  /** Main-thread time of the upload call and draw calls alone, before any wait: mean ms. */
  script: number;
}

export interface UploadBench {
  width: number;
  height: number;
  inkHeight: number;
  paths: UploadPathTimes[];
  /** Drawing one ink frame (with the glow) on the CPU canvas the stage uses and on an accelerated one: mean ms. */
  ink: { cpu: number; accelerated: number };
  /** Each path's picture against the default path's: largest channel difference and values differing by more than 2. */
  differences: { path: UploadPath; max: number; over: number; inked: number }[];
}

/**
 * Times the ink's way to the screen on both upload paths, interleaved round
 * by round so drift on a shared machine hits both alike. Timers of some
 * engines are coarse (1 ms); their quantisation averages out in the mean.
 */
export function uploadBench(width: number, height: number, rounds: number): UploadBench {
  const inkHeight = inkHeightFor(width, height);
  const made = createInkCanvas(inkHeight);
  if (!made) throw new Error('no 2D context');
  const ink = made.canvas;
  drawInk(made.context, benchFrame(inkHeight), new Map(), createGlowCache());

  const paths = UPLOAD_PATHS;
  const graphics = paths.map((path) => {
    const g = benchGraphics(ink, path);
    g.renderer.setPixelRatio(1);
    g.renderer.setSize(width, height, false);
    g.uniforms.lens.value = 1;
    return g;
  });
  const one = new Uint8Array(4);
  const timed = (g: (typeof graphics)[number], upload: boolean): [number, number] => {
    const gl = g.renderer.getContext();
    const start = performance.now();
    if (upload) g.draw();
    else g.present();
    const called = performance.now();
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, one);
    return [called - start, performance.now() - start];
  };
  const pictures = graphics.map((g) => {
    g.draw();
    return readCanvas(g.renderer.domElement);
  });
  const times = graphics.map(() => ({ redraw: [] as number[], present: [] as number[], script: [] as number[] }));
  for (let round = 0; round < rounds; round += 1) {
    graphics.forEach((g, i) => {
      const [script, total] = timed(g, true);
      times[i]?.script.push(script);
      times[i]?.redraw.push(total);
      times[i]?.present.push(timed(g, false)[1]);
    });
  }
  graphics.forEach((g) => g.dispose());
  const usual = pictures[0] as Pixels;
  return {
    width,
    height,
    inkHeight,
    ink: { cpu: inkDrawMean(inkHeight, false, rounds), accelerated: inkDrawMean(inkHeight, true, rounds) },
    paths: paths.map((path, i) => {
      const t = times[i] ?? { redraw: [], present: [], script: [] };
      return {
        path,
        redraw: { median: median(t.redraw), mean: mean(t.redraw) },
        present: { median: median(t.present), mean: mean(t.present) },
        script: mean(t.script),
      };
    }),
    differences: paths.map((path, i) => ({ path, ...difference(usual, pictures[i] as Pixels, 2) })),
  };
}

export interface FrameBench {
  frames: number;
  draws: number;
  /** Script time of render per animation frame, ms. */
  median: number;
  mean: number;
  p95: number;
}

/**
 * Runs the stage on #stage for `frames` animation frames, the position moving
 * with the clock (playing) or standing (paused), and times each render call.
 */
export async function stageFrameBench(frames: number, playing: boolean): Promise<FrameBench> {
  installCounters();
  const container = document.getElementById('stage') as HTMLElement;
  const stage = createLyricStage(container);
  await settle();
  const lines = benchLines();
  const startTime = 5.5;
  const t0 = performance.now();
  const durations: number[] = [];
  const drawsBefore = gpuCounts.draws;
  await new Promise<void>((resolve) => {
    const step = (now: number): void => {
      const position = playing ? startTime + (now - t0) / 1000 : startTime;
      const start = performance.now();
      stage.render(lines, position, 'lens-visual', false, '#a5cee8', 'bench|Song|Artist', true);
      durations.push(performance.now() - start);
      if (durations.length < frames) requestAnimationFrame(step);
      else resolve();
    };
    requestAnimationFrame(step);
  });
  const draws = gpuCounts.draws - drawsBefore;
  stage.dispose();
  const sorted = [...durations].sort((a, b) => a - b);
  return {
    frames: durations.length,
    draws,
    median: median(durations),
    mean: mean(durations),
    p95: sorted[Math.floor(sorted.length * 0.95)] ?? Number.NaN,
  };
}

export interface RedrawLoop {
  copies: 1 | 2;
  frames: number;
  /** Main-thread time per frame of drawing the ink, uploading and drawing the quad: mean ms. */
  mean: number;
  /** The same for the upload call alone, which waits when its texture is still being read. */
  upload: number;
}

/**
 * Redraws on every animation frame, as the stage does while words move, with
 * the canvas on the page so the compositor takes part; one ink texture
 * against two written in turn.
 */
export async function redrawLoopBench(frames: number, copies: 1 | 2, width: number, height: number): Promise<RedrawLoop> {
  const inkHeight = inkHeightFor(width, height);
  const made = createInkCanvas(inkHeight);
  if (!made) throw new Error('no 2D context');
  const graphics = benchGraphics(made.canvas, 'direct', copies);
  graphics.renderer.setPixelRatio(1);
  graphics.renderer.setSize(width, height, false);
  graphics.uniforms.lens.value = 1;
  const canvas = graphics.renderer.domElement;
  canvas.style.cssText = `position: fixed; left: 0; top: 0; width: ${width}px; height: ${height}px; z-index: 2147483647; pointer-events: none;`;
  document.body.appendChild(canvas);
  const gl = graphics.renderer.getContext();
  const texSubImage2D = gl.texSubImage2D;
  let upload = 0;
  gl.texSubImage2D = function timedUpload(this: WebGL2RenderingContext, ...args: unknown[]) {
    const start = performance.now();
    try {
      return (texSubImage2D as (...a: unknown[]) => void).apply(this, args);
    } finally {
      upload += performance.now() - start;
    }
  } as typeof gl.texSubImage2D;
  const lines = benchLines(4);
  const glows = createGlowCache();
  const times: number[] = [];
  await new Promise<void>((resolve) => {
    const step = (): void => {
      const start = performance.now();
      drawInk(made.context, inkFrameAt(lines, 6.3 + times.length * 0.017, inkHeight, 'lens-visual', '#a5cee8'), new Map(), glows);
      graphics.draw();
      times.push(performance.now() - start);
      if (times.length < frames) requestAnimationFrame(step);
      else resolve();
    };
    requestAnimationFrame(step);
  });
  graphics.dispose();
  canvas.remove();
  return { copies, frames: times.length, mean: mean(times), upload: upload / Math.max(1, times.length) };
}

/**
 * The parts of one drawing, each alone on every animation frame with the canvas on the page:
 * - "idle": nothing but the frame loop (the baseline);
 * - "ink": drawing the ink canvas (a one-pixel read makes the browser raster it at once);
 * - "present": the quad drawn again with the ink already on the GPU;
 * - "present-hidden": the same with the canvas hidden, which the page still composites;
 * - "present-alone": the same with the page's other elements taken out of the layout;
 * - "upload": the unchanged ink uploaded and the quad drawn;
 * - "whole": a new ink drawn, uploaded and the quad drawn, as the stage does.
 */
export type DrawingPart = 'idle' | 'ink' | 'present' | 'present-hidden' | 'present-alone' | 'upload' | 'whole';

/** A canvas of the stage's graphics over the page, and the page's other elements out of the layout when asked. */
function benchCanvas(part: DrawingPart, ink: HTMLCanvasElement, width: number, height: number): { graphics: ReturnType<typeof benchGraphics>; restore(): void } {
  const graphics = benchGraphics(ink, 'direct');
  graphics.renderer.setPixelRatio(1);
  graphics.renderer.setSize(width, height, false);
  graphics.uniforms.lens.value = 1;
  const canvas = graphics.renderer.domElement;
  const hidden = part === 'present-hidden' ? ' visibility: hidden;' : '';
  canvas.style.cssText = `position: fixed; left: 0; top: 0; width: ${width}px; height: ${height}px; z-index: 2147483647; pointer-events: none;${hidden}`;
  const others = part === 'present-alone' ? [...document.body.children].filter((e): e is HTMLElement => e instanceof HTMLElement) : [];
  const displays = others.map((e) => e.style.display);
  for (const e of others) e.style.display = 'none';
  document.body.appendChild(canvas);
  return {
    graphics,
    restore() {
      others.forEach((e, i) => {
        e.style.display = displays[i] ?? '';
      });
      graphics.dispose();
      canvas.remove();
    },
  };
}

/** Runs one part of a drawing for `frames` animation frames; the caller measures what it costs. */
export async function drawingPartLoop(part: DrawingPart, frames: number, width: number, height: number): Promise<{ part: DrawingPart; frames: number; seconds: number }> {
  const inkHeight = inkHeightFor(width, height);
  const made = createInkCanvas(inkHeight);
  if (!made) throw new Error('no 2D context');
  const { graphics, restore } = benchCanvas(part, made.canvas, width, height);
  const lines = benchLines(4);
  const glows = createGlowCache();
  const split = new Map<string, string[]>();
  const drawAt = (k: number): void => {
    drawInk(made.context, inkFrameAt(lines, 6.3 + k * 0.017, inkHeight, 'lens-visual', '#a5cee8'), split, glows);
  };
  drawAt(0);
  graphics.draw();
  const steps: Record<DrawingPart, (k: number) => void> = {
    idle: () => undefined,
    ink: (k) => {
      drawAt(k);
      made.context.getImageData(0, 0, 1, 1);
    },
    present: () => graphics.present(),
    'present-hidden': () => graphics.present(),
    'present-alone': () => graphics.present(),
    upload: () => graphics.draw(),
    whole: (k) => {
      drawAt(k);
      graphics.draw();
    },
  };
  let done = 0;
  const start = performance.now();
  await new Promise<void>((resolve) => {
    const step = (): void => {
      done += 1;
      steps[part](done);
      if (done < frames) requestAnimationFrame(step);
      else resolve();
    };
    requestAnimationFrame(step);
  });
  const seconds = (performance.now() - start) / 1000;
  restore();
  return { part, frames: done, seconds };
}
