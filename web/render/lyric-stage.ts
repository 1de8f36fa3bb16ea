/**
 * The GPU lyric stage: draws the words around the current one into the ink
 * canvas and shows it through the bending quad. It draws only while it can
 * (lyrics with times, page visible, stage on screen, context alive, fonts
 * ready) and marks the stage element `gpu-lyrics` meanwhile, which hands the
 * picture over from the lyric view; otherwise the lyric view shows.
 */
import type { LyricLine } from '../lyrics/model';
import { findLineIndex } from '../lyrics/lines';
import type { LyricStage } from './stage-types';
import { createGlowCache } from './stage-glow';
import { createStageGraphics, type StageGraphics } from './stage-graphics';
import { createInkCanvas, drawInk, INK_WIDTH, stageFont, type MeasureCache, type SplitCache } from './stage-ink';
import { entryTimeAt, inkCoordinatesAt, type DrawnEntry } from './stage-hit';
import {
  animatedIndex,
  canDrawNow,
  entryScale,
  expandStageEntries,
  inkHeightFor,
  isSounding,
  nextFrameSlot,
  orbitRuns,
  phraseBlend,
  phraseStart,
  redrawKey,
  styleUniforms,
  visibleWindow,
  type RedrawKeyParts,
  type StageEntry,
} from './stage-math';

const GPU_CLASS = 'gpu-lyrics';

const INERT_STAGE: LyricStage = {
  render: () => undefined,
  clear: () => undefined,
  dispose: () => undefined,
};

/** The arguments a drawing follows from: the time and the key's own settings. */
type DrawInputs = Pick<RedrawKeyParts, 'style' | 'reducedMotion' | 'colour' | 'variationKey' | 'adaptive' | 'immersive'> & {
  time: number;
};

function sameInputs(a: DrawInputs, b: DrawInputs): boolean {
  return (
    a.time === b.time &&
    a.style === b.style &&
    a.reducedMotion === b.reducedMotion &&
    a.colour === b.colour &&
    a.variationKey === b.variationKey &&
    a.adaptive === b.adaptive &&
    a.immersive === b.immersive
  );
}

function tryGraphics(ink: HTMLCanvasElement): StageGraphics | null {
  try {
    return createStageGraphics(ink);
  } catch {
    return null;
  }
}

export function createLyricStage(container: HTMLElement): LyricStage {
  const ink = createInkCanvas(900);
  if (!ink) return INERT_STAGE;
  const graphics = tryGraphics(ink.canvas);
  // No WebGL 2: the lyric view stays the renderer and nothing is added to the page.
  if (!graphics) return INERT_STAGE;
  return liveStage(container, ink.canvas, ink.context, graphics);
}

function liveStage(
  container: HTMLElement,
  ink: HTMLCanvasElement,
  context: CanvasRenderingContext2D,
  graphics: StageGraphics,
): LyricStage {
  const canvas = graphics.renderer.domElement;
  canvas.classList.add('lyric-canvas');
  canvas.setAttribute('aria-hidden', 'true');
  canvas.style.visibility = 'hidden';
  container.insertBefore(canvas, container.firstChild);

  let lines: readonly LyricLine[] | null = null;
  let entries: StageEntry[] = [];
  let animated = -1;
  let lastSlot = -1;
  let lastKey = '';
  // The arguments of the last drawing: the same again (a paused track) means the same picture.
  const drawnWith: DrawInputs = {
    time: Number.NaN,
    style: '',
    reducedMotion: false,
    colour: '',
    variationKey: '',
    adaptive: false,
    immersive: false,
  };
  let onScreen = true;
  let contextLost = false;
  let fontsReady = false;
  let shown = false;
  let disposed = false;
  const splitCache: SplitCache = new Map();
  const measures: MeasureCache = new Map();
  let glows = createGlowCache();
  // Where the last drawing put each entry, and through which shader, for clicks on the stage.
  const drawn: DrawnEntry[] = [];
  let drawnUniforms = styleUniforms('lens-visual');

  const show = (visible: boolean): void => {
    if (visible === shown) return;
    shown = visible;
    canvas.style.visibility = visible ? 'visible' : 'hidden';
  };

  // Anything that changes how text measures or looks on the canvas asks for a fresh drawing.
  const invalidate = (): void => {
    splitCache.clear();
    measures.clear();
    glows = createGlowCache();
    lastKey = '';
    lastSlot = -1;
  };

  const onContextLost = (event: Event): void => {
    event.preventDefault();
    contextLost = true;
    container.classList.remove(GPU_CLASS);
  };
  const onContextRestored = (): void => {
    contextLost = false;
    lastKey = '';
    lastSlot = -1;
  };
  canvas.addEventListener('webglcontextlost', onContextLost);
  canvas.addEventListener('webglcontextrestored', onContextRestored);

  const resizeObserver = new ResizeObserver(() => {
    const box = canvas.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    graphics.renderer.setSize(box.width, box.height, false);
    const height = inkHeightFor(box.width, box.height);
    if (height !== ink.height) {
      splitCache.clear();
      graphics.releaseInk();
      ink.height = height;
    }
    lastSlot = -1;
  });
  resizeObserver.observe(container);

  const intersectionObserver = new IntersectionObserver((records) => {
    const first = records[0];
    if (first) onScreen = first.isIntersecting;
  });
  intersectionObserver.observe(container);

  const fonts = document.fonts as FontFaceSet | undefined;
  const onFontsLoaded = (): void => {
    if (fontsReady) invalidate();
  };
  if (fonts) {
    // Loading the stage's own face first: a face nothing on the page uses yet would otherwise
    // load only at the canvas's first use, after its text was measured in a fallback.
    void fonts
      .load(stageFont(100))
      .catch(() => [])
      .then(() => fonts.ready)
      .then(() => {
        fontsReady = true;
        invalidate();
      });
    fonts.addEventListener('loadingdone', onFontsLoaded);
  } else {
    fontsReady = true;
  }

  function clear(): void {
    if (disposed) return;
    splitCache.clear();
    lines = null;
    entries = [];
    drawn.length = 0;
    animated = -1;
    lastKey = '';
    lastSlot = -1;
    show(false);
    container.classList.remove(GPU_CLASS);
    context.clearRect(0, 0, ink.width, ink.height);
    if (!contextLost) graphics.renderer.clear();
  }

  function render(
    shownLines: readonly LyricLine[],
    time: number,
    style: string,
    reducedMotion: boolean,
    colour: string,
    variationKey = '',
    adaptive = true,
  ): void {
    if (disposed) return;
    if (shownLines !== lines) {
      clear();
      lines = shownLines;
      entries = expandStageEntries(shownLines);
    }
    if (entries.length === 0) {
      container.classList.remove(GPU_CLASS);
      return;
    }
    if (document.hidden || !onScreen || contextLost || !fontsReady) return;
    const immersive = document.body.classList.contains('immersive');
    const inputs: DrawInputs = { time, style, reducedMotion, colour, variationKey, adaptive, immersive };
    // Everything the key is made of follows from these, so a still frame skips building it.
    if (lastSlot >= 0 && lastKey !== '' && sameInputs(inputs, drawnWith)) return;
    show(true);
    container.classList.add(GPU_CLASS);

    const now = performance.now();
    const current = findLineIndex(entries, time);
    animated = animatedIndex(entries, current, time, reducedMotion);
    if (!canDrawNow(now, lastSlot)) return;

    const phrase = entries[Math.max(0, current)]?.phrase ?? 0;
    const blend = phraseBlend(time, phraseStart(shownLines, phrase), reducedMotion);
    const { first, last } = visibleWindow(entries.length, current);
    const sounding = isSounding(entries, current, time);
    const scales: number[] = [];
    for (let i = first; i <= last; i += 1) {
      const entry = entries[i];
      if (entry) scales.push(entryScale(entry, time, reducedMotion, entries[i + 1]?.time));
    }
    const orbit = orbitRuns(entries[current], sounding, adaptive, reducedMotion, immersive);
    const key = redrawKey({
      current,
      animated,
      blend,
      scales,
      sounding,
      orbitTime: orbit ? time : undefined,
      style,
      reducedMotion,
      colour,
      variationKey,
      adaptive,
      immersive,
    });
    if (lastSlot >= 0 && key === lastKey) return;

    lastSlot = nextFrameSlot(now, lastSlot);
    lastKey = key;
    Object.assign(drawnWith, inputs);
    const uniforms = styleUniforms(style);
    graphics.uniforms.lens.value = uniforms.lens;
    graphics.uniforms.ship.value = uniforms.ship;
    drawInk(
      context,
      {
        height: ink.height,
        entries,
        first,
        last,
        current,
        animated,
        time,
        style,
        reducedMotion,
        colour,
        variationKey,
        adaptive,
        immersive,
        phrase,
        blend,
        sounding,
      },
      splitCache,
      glows,
      drawn,
      measures,
    );
    drawnUniforms = uniforms;
    graphics.draw();
  }

  function timeAt(clientX: number, clientY: number): number | undefined {
    if (disposed || !shown || !container.classList.contains(GPU_CLASS)) return undefined;
    const box = canvas.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return undefined;
    const spot = inkCoordinatesAt(
      (clientX - box.left) / box.width,
      (clientY - box.top) / box.height,
      drawnUniforms.lens,
      drawnUniforms.ship,
    );
    if (spot === null) return undefined;
    return entryTimeAt(drawn, spot.u * INK_WIDTH, (1 - spot.v) * ink.height);
  }

  function dispose(): void {
    if (disposed) return;
    disposed = true;
    resizeObserver.disconnect();
    intersectionObserver.disconnect();
    canvas.removeEventListener('webglcontextlost', onContextLost);
    canvas.removeEventListener('webglcontextrestored', onContextRestored);
    fonts?.removeEventListener('loadingdone', onFontsLoaded);
    graphics.dispose();
    canvas.remove();
    container.classList.remove(GPU_CLASS);
  }

  return { render, clear, dispose, timeAt };
}
