/**
 * Paints the side lights into one small canvas per side. The style sheet still lays the lights
 * out and moves them, in steps, by their elements' transforms and opacities; the elements
 * themselves paint nothing. Where WebKit draws the page without compositing, everything under
 * the stage's canvas is repainted on each frame it draws, and the lights' blurred glows and
 * nested opacities, painted again each time, were most of what the decorations cost; a canvas
 * that changes only when the lights step is copied instead.
 */

import {
  paintedBand,
  parseOrigin,
  parseTransform,
  partOf,
  partsKey,
  pixels,
  type LightPart,
  type PlacedBox,
} from './light-geometry';
import { paintLights, type LightColours } from './light-paint';

/**
 * The lights step eight times a second at most (the sparks' drift), all on one grid from their
 * animations' start, since every delay is a whole number of steps.
 */
const STEP_MS = 125;
/** Reads a step this long after it, so the style has surely moved on to it. */
const AFTER_STEP_MS = 4;

function placedBox(window: Window, element: Element): PlacedBox {
  const style = window.getComputedStyle(element);
  return {
    left: pixels(style.left),
    top: pixels(style.top),
    width: pixels(style.width),
    height: pixels(style.height),
    transform: parseTransform(style.transform),
    origin: parseOrigin(style.transformOrigin),
    opacity: Number.parseFloat(style.opacity) || 0,
  };
}

/** The boxes from the side light down to `element`, outermost first. */
function chainOf(window: Window, side: Element, element: Element): PlacedBox[] {
  const chain: PlacedBox[] = [];
  for (let at: Element | null = element; at !== null; at = at === side ? null : at.parentElement) {
    chain.unshift(placedBox(window, at));
  }
  return chain;
}

function partsOf(window: Window, side: Element): LightPart[] {
  return [...side.querySelectorAll('.light-ellipse, .light-spark')].map((element) =>
    partOf(element.classList.contains('light-spark') ? 'spark' : 'ellipse', chainOf(window, side, element)),
  );
}

interface SideCanvas {
  side: Element;
  canvas: HTMLCanvasElement;
  left: number;
  painted: string;
}

export class SideLightPainter {
  private readonly sides: SideCanvas[];
  private readonly resizes: ResizeObserver | null;
  private readonly changes: MutationObserver;
  private timer: number | null = null;

  constructor(
    private readonly window: Window,
    private readonly container: HTMLElement,
    private readonly stage: HTMLElement,
  ) {
    const document = container.ownerDocument;
    this.sides = [...container.querySelectorAll('.side-light')].map((side) => {
      const canvas = document.createElement('canvas');
      canvas.className = 'side-light-canvas';
      container.append(canvas);
      return { side, canvas, left: 0, painted: '' };
    });
    this.resizes = typeof ResizeObserver === 'function' ? new ResizeObserver(() => this.relayout()) : null;
    this.resizes?.observe(container);
    // The play state starts and stops the steps; the album's colour is set on the stage's style.
    this.changes = new MutationObserver(() => this.refresh());
    this.changes.observe(stage, { attributes: true, attributeFilter: ['data-playing', 'style'] });
    document.addEventListener('visibilitychange', this.refresh);
    this.relayout();
  }

  dispose(): void {
    this.stopSteps();
    this.resizes?.disconnect();
    this.changes.disconnect();
    this.container.ownerDocument.removeEventListener('visibilitychange', this.refresh);
    for (const { canvas } of this.sides) canvas.remove();
  }

  /** Sizes each canvas to the band its side can paint, and paints. */
  private relayout(): void {
    const width = this.container.clientWidth;
    const height = this.container.clientHeight;
    const scale = this.window.devicePixelRatio || 1;
    for (const each of this.sides) {
      const band = width > 0 ? paintedBand(partsOf(this.window, each.side), width) : { left: 0, width: 0 };
      const { canvas } = each;
      canvas.style.left = `${band.left}px`;
      canvas.style.width = `${band.width}px`;
      canvas.style.height = `${height}px`;
      canvas.width = Math.round(band.width * scale);
      canvas.height = Math.round(height * scale);
      each.left = band.left;
      each.painted = '';
    }
    this.refresh();
  }

  private readonly refresh = (): void => {
    this.paintChanged();
    const stepping =
      this.stage.getAttribute('data-playing') === 'true' && !this.container.ownerDocument.hidden && this.shown();
    if (stepping) this.scheduleStep();
    else this.stopSteps();
  };

  private shown(): boolean {
    return this.container.clientWidth > 0 && this.container.clientHeight > 0;
  }

  private scheduleStep(): void {
    if (this.timer !== null) return;
    const elapsed = this.window.performance.now() - this.stepsStart();
    const wait = STEP_MS - (((elapsed % STEP_MS) + STEP_MS) % STEP_MS) + AFTER_STEP_MS;
    this.timer = this.window.setTimeout(() => {
      this.timer = null;
      this.refresh();
    }, wait);
  }

  /** When the lights' animations started on the document's timeline, which is the page's clock. */
  private stepsStart(): number {
    const ellipse = this.container.querySelector('.light-ellipse');
    const first = typeof ellipse?.getAnimations === 'function' ? ellipse.getAnimations()[0]?.startTime : undefined;
    return typeof first === 'number' ? first : 0;
  }

  private stopSteps(): void {
    if (this.timer !== null) this.window.clearTimeout(this.timer);
    this.timer = null;
  }

  private colours(): LightColours {
    const style = this.window.getComputedStyle(this.container);
    return {
      edge: style.getPropertyValue('--light-edge').trim(),
      spark: style.getPropertyValue('--light-spark').trim(),
    };
  }

  /** Paints each side whose parts moved or changed colour since it was last painted. */
  private paintChanged(): void {
    if (!this.shown()) return;
    const colours = this.colours();
    const scale = this.window.devicePixelRatio || 1;
    for (const each of this.sides) {
      const context = each.canvas.getContext('2d');
      if (context === null || each.canvas.width === 0) continue;
      const parts = partsOf(this.window, each.side);
      const key = partsKey(parts, [colours.edge, colours.spark, String(scale)]);
      if (key === each.painted) continue;
      paintLights(context, parts, colours, { left: each.left, scale });
      each.painted = key;
    }
  }
}
