/**
 * The lyric stage while it has a WebGL renderer: it keeps the lines and their
 * entries, paces its drawings to the frame slots, redraws only when the
 * frame's key changes, and marks the container `gpu-lyrics` while it draws.
 */
import type { LyricLine } from '../lyrics/model';
import { createGlowCache } from './stage-glow';
import type { StageGraphics } from './stage-graphics';
import { frameKey, planFrame, type InkFrame } from './stage-frame';
import { entryTimeAt, inkCoordinatesAt, type DrawnEntry } from './stage-hit';
import { drawInk, INK_WIDTH, type SplitCache } from './stage-ink';
import { canDrawNow, expandStageEntries, inkHeightFor, nextFrameSlot, styleUniforms, type StageEntry } from './stage-math';
import { sameOptions, type StageOptions } from './stage-options';
import type { MeasureCache } from './stage-text';
import { StageWatch } from './stage-watch';

const GPU_CLASS = 'gpu-lyrics';

/** The ink canvas and its 2D context. */
export interface Ink {
  canvas: HTMLCanvasElement;
  context: CanvasRenderingContext2D;
}

export class LiveStage {
  private lines: readonly LyricLine[] | null = null;
  private entries: StageEntry[] = [];
  private lastSlot = -1;
  private lastKey = '';
  // What the last drawing followed from: the same again (a paused track) means the same picture.
  private drawnAt = Number.NaN;
  private drawnWith: StageOptions | null = null;
  private shown = false;
  private disposed = false;
  private readonly splitCache: SplitCache = new Map();
  private readonly measures: MeasureCache = new Map();
  private glows = createGlowCache();
  // Where the last drawing put each entry, and through which shader, for clicks on the stage.
  private readonly drawn: DrawnEntry[] = [];
  private drawnUniforms = styleUniforms('lens-visual');
  private readonly canvas: HTMLCanvasElement;
  private readonly watch: StageWatch;

  constructor(
    private readonly container: HTMLElement,
    private readonly ink: Ink,
    private readonly graphics: StageGraphics,
  ) {
    const canvas = graphics.renderer.domElement;
    this.canvas = canvas;
    canvas.classList.add('lyric-canvas');
    canvas.setAttribute('aria-hidden', 'true');
    canvas.style.visibility = 'hidden';
    container.insertBefore(canvas, container.firstChild);
    this.watch = new StageWatch(container, canvas, {
      // A lost context keeps its last picture on the page; hidden, it no longer lies over the view.
      contextLost: () => {
        container.classList.remove(GPU_CLASS);
        this.show(false);
      },
      contextRestored: () => this.redrawSoon(),
      resized: (box) => this.resized(box),
      fontsChanged: () => this.invalidate(),
    });
  }

  render(lines: readonly LyricLine[], time: number, options: StageOptions): void {
    if (this.disposed) return;
    if (lines !== this.lines) this.takeLines(lines);
    if (this.entries.length === 0) {
      this.container.classList.remove(GPU_CLASS);
      return;
    }
    const { onScreen, contextLost, fontsReady } = this.watch;
    if (document.hidden || !onScreen || contextLost || !fontsReady) return;
    // Everything the key is made of follows from these, so a still frame skips building it.
    if (this.drewAlready(time, options)) return;
    this.show(true);
    this.container.classList.add(GPU_CLASS);

    const now = performance.now();
    if (!canDrawNow(now, this.lastSlot)) return;
    const frame = planFrame(lines, this.entries, time, this.ink.canvas.height, options);
    const key = frameKey(frame);
    if (this.lastSlot >= 0 && key === this.lastKey) return;
    this.lastSlot = nextFrameSlot(now, this.lastSlot);
    this.lastKey = key;
    this.drawnAt = time;
    this.drawnWith = options;
    this.paint(frame);
  }

  clear(): void {
    if (this.disposed) return;
    this.splitCache.clear();
    this.lines = null;
    this.entries = [];
    this.drawn.length = 0;
    this.redrawSoon();
    this.show(false);
    this.container.classList.remove(GPU_CLASS);
    this.ink.context.clearRect(0, 0, this.ink.canvas.width, this.ink.canvas.height);
    if (!this.watch.contextLost) this.graphics.renderer.clear();
  }

  /** The time of the entry drawn at a point of the viewport, when the stage draws one there. */
  timeAt(clientX: number, clientY: number): number | undefined {
    if (this.disposed || !this.shown || !this.container.classList.contains(GPU_CLASS)) return undefined;
    const box = this.canvas.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return undefined;
    const { lens, ship } = this.drawnUniforms;
    const spot = inkCoordinatesAt((clientX - box.left) / box.width, (clientY - box.top) / box.height, lens, ship);
    if (spot === null) return undefined;
    return entryTimeAt(this.drawn, spot.u * INK_WIDTH, (1 - spot.v) * this.ink.canvas.height);
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.watch.dispose();
    this.graphics.dispose();
    this.canvas.remove();
    this.container.classList.remove(GPU_CLASS);
  }

  private takeLines(lines: readonly LyricLine[]): void {
    this.clear();
    this.lines = lines;
    this.entries = expandStageEntries(lines);
  }

  private drewAlready(time: number, options: StageOptions): boolean {
    const drawnWith = this.drawnWith;
    if (this.lastSlot < 0 || this.lastKey === '' || drawnWith === null) return false;
    return time === this.drawnAt && sameOptions(options, drawnWith);
  }

  private paint(frame: InkFrame): void {
    const uniforms = styleUniforms(frame.options.style);
    this.graphics.uniforms.lens.value = uniforms.lens;
    this.graphics.uniforms.ship.value = uniforms.ship;
    drawInk(this.ink.context, frame, this.splitCache, this.glows, this.drawn, this.measures);
    this.drawnUniforms = uniforms;
    this.graphics.draw();
  }

  /** The next render draws whatever its key. */
  private redrawSoon(): void {
    this.lastKey = '';
    this.lastSlot = -1;
  }

  // Anything that changes how text measures or looks on the canvas asks for a fresh drawing.
  private invalidate(): void {
    this.splitCache.clear();
    this.measures.clear();
    this.glows = createGlowCache();
    this.redrawSoon();
  }

  private resized(box: DOMRect): void {
    this.graphics.renderer.setSize(box.width, box.height, false);
    const height = inkHeightFor(box.width, box.height);
    if (height !== this.ink.canvas.height) {
      this.splitCache.clear();
      this.graphics.releaseInk();
      this.ink.canvas.height = height;
    }
    this.lastSlot = -1;
  }

  private show(visible: boolean): void {
    if (visible === this.shown) return;
    this.shown = visible;
    this.canvas.style.visibility = visible ? 'visible' : 'hidden';
  }
}
