/**
 * What the page tells the lyric stage about its canvas between frames: the
 * container's size and visibility, the WebGL context's loss and return, and
 * the fonts. The watch keeps the flags that render reads and passes each
 * change on; it never draws.
 */
import { subtitleFont } from './stage-subtitle';
import { stageFont } from './stage-text';

/** The stage's answers to what the watch sees. */
export interface StageEvents {
  /** The context is gone: the lyric view must show at once. */
  contextLost(): void;
  contextRestored(): void;
  /** The stage canvas has a new box, never of zero size. */
  resized(box: DOMRect): void;
  /** Text measures and looks differently now. */
  fontsChanged(): void;
}

export class StageWatch {
  /** The container intersects the viewport. */
  onScreen = true;
  contextLost = false;
  /** The stage's face has loaded (or could not), so text measures as it will stay. */
  fontsReady = false;

  private readonly resizeObserver: ResizeObserver;
  private readonly intersectionObserver: IntersectionObserver;
  private readonly fonts: FontFaceSet | undefined;

  private readonly onContextLost = (event: Event): void => {
    event.preventDefault();
    this.contextLost = true;
    this.events.contextLost();
  };

  private readonly onContextRestored = (): void => {
    this.contextLost = false;
    this.events.contextRestored();
  };

  private readonly onFontsLoaded = (): void => {
    if (this.fontsReady) this.events.fontsChanged();
  };

  constructor(
    container: HTMLElement,
    private readonly canvas: HTMLCanvasElement,
    private readonly events: StageEvents,
  ) {
    canvas.addEventListener('webglcontextlost', this.onContextLost);
    canvas.addEventListener('webglcontextrestored', this.onContextRestored);
    this.resizeObserver = new ResizeObserver(() => {
      const box = canvas.getBoundingClientRect();
      if (box.width !== 0 && box.height !== 0) events.resized(box);
    });
    this.resizeObserver.observe(container);
    this.intersectionObserver = new IntersectionObserver((records) => {
      const first = records[0];
      if (first) this.onScreen = first.isIntersecting;
    });
    this.intersectionObserver.observe(container);
    this.fonts = document.fonts as FontFaceSet | undefined;
    this.watchFonts();
  }

  private watchFonts(): void {
    const fonts = this.fonts;
    if (!fonts) {
      this.fontsReady = true;
      return;
    }
    // Loading the stage's own faces first: a face nothing on the page uses yet would otherwise
    // load only at the canvas's first use, after its text was measured in a fallback.
    const load = (font: string): Promise<unknown> => fonts.load(font).catch(() => []);
    void Promise.all([load(stageFont(100)), load(subtitleFont(100))])
      .then(() => fonts.ready)
      .then(() => {
        this.fontsReady = true;
        this.events.fontsChanged();
      });
    fonts.addEventListener('loadingdone', this.onFontsLoaded);
  }

  dispose(): void {
    this.resizeObserver.disconnect();
    this.intersectionObserver.disconnect();
    this.canvas.removeEventListener('webglcontextlost', this.onContextLost);
    this.canvas.removeEventListener('webglcontextrestored', this.onContextRestored);
    this.fonts?.removeEventListener('loadingdone', this.onFontsLoaded);
  }
}
