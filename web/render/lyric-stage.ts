/**
 * The GPU lyric stage: draws the words around the current one into the ink
 * canvas and shows it through the bending quad. It draws only while it can
 * (lyrics with times, page visible, stage on screen, context alive, fonts
 * ready) and marks the stage element `gpu-lyrics` meanwhile, which hands the
 * picture over from the lyric view; otherwise the lyric view shows.
 */
import type { LyricStage } from './stage-types';
import { LiveStage } from './live-stage';
import { createStageGraphics, type StageGraphics } from './stage-graphics';
import { createInkCanvas } from './stage-ink';

const INERT_STAGE: LyricStage = {
  render: () => undefined,
  clear: () => undefined,
  dispose: () => undefined,
};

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
  const stage = new LiveStage(container, ink, graphics);
  return {
    render(lines, time, style, reducedMotion, colour, variationKey = '', adaptive = true) {
      // Fullscreen is the page's own state, which it shows as the body's class.
      const immersive = document.body.classList.contains('immersive');
      stage.render(lines, time, { style, reducedMotion, colour, variationKey, adaptive, immersive });
    },
    clear: () => stage.clear(),
    dispose: () => stage.dispose(),
    timeAt: (clientX, clientY) => stage.timeAt(clientX, clientY),
  };
}
