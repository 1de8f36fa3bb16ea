/**
 * The document renderer of the lyrics: a window of at most six line elements
 * around the current line. Script only makes elements and sets classes and
 * custom properties; every movement is a transition of the style sheet.
 */
import { findLineIndex } from '../lyrics/lines';
import type { LyricLine } from '../lyrics/model';

export const REBUILD_INDEX = -99;
const REACH_BEFORE = 2;
const REACH_AFTER = 3;
const KEEP_DISTANCE = 3;
const DEFAULT_GAP = 24;
const UNTITLED_PLACEHOLDER = 'A moment for the music';

export class LyricView {
  /** The current line index the window was last built for; REBUILD_INDEX forces a rebuild. */
  renderedIndex = REBUILD_INDEX;
  private readonly window = new Map<number, HTMLElement>();
  private readonly lineIndexOf = new WeakMap<Element, number>();
  private windowLines: readonly LyricLine[] | null = null;
  private layoutStale = true;
  private resizeObserver: ResizeObserver | null = null;

  constructor(private readonly stack: HTMLElement) {}

  /** Re-measures line mode whenever the stack's size changes or late fonts arrive. */
  observe(fonts: FontFaceSet | undefined): void {
    if (typeof ResizeObserver === 'function') {
      this.resizeObserver = new ResizeObserver(() => this.markLayoutStale());
      this.resizeObserver.observe(this.stack);
    }
    void fonts?.ready.then(() => this.markLayoutStale());
  }

  stopObserving(): void {
    this.resizeObserver?.disconnect();
    this.resizeObserver = null;
  }

  /** The shown line an event's target belongs to, for seeking by lyric. */
  lineAt(target: EventTarget | null): LyricLine | undefined {
    if (!(target instanceof Element)) return undefined;
    const element = target.closest('.lyric');
    const index = element === null ? undefined : this.lineIndexOf.get(element);
    return index === undefined ? undefined : this.windowLines?.[index];
  }

  markLayoutStale(): void {
    this.layoutStale = true;
  }

  /**
   * Once per animation frame; touches the document only when the current line changes.
   * `lineMode`: the lyrics are timed by line only, and the view lays them out itself.
   */
  frameStep(lines: readonly LyricLine[], position: number, title: string, lineMode: boolean): void {
    const index = findLineIndex(lines, position);
    // Another list of lines (a changed translation setting gives one) is shown at once too.
    if (index !== this.renderedIndex || (lines !== this.windowLines && this.windowLines !== null)) {
      this.renderedIndex = index;
      this.layoutStale = true;
      this.updateLineWindow(lines, index, title);
    }
    if (this.layoutStale && lineMode) this.layoutLineMode(index);
  }

  reset(): void {
    this.stack.replaceChildren();
    this.window.clear();
    this.windowLines = null;
    this.renderedIndex = REBUILD_INDEX;
  }

  updateLineWindow(lines: readonly LyricLine[], index: number, title: string): void {
    if (lines !== this.windowLines) {
      this.stack.replaceChildren();
      this.window.clear();
      this.windowLines = lines;
    }
    if (lines.length === 0) {
      this.showPlaceholder(title);
      return;
    }
    for (const [lineIndex, element] of this.window) {
      if (Math.abs(lineIndex - index) > KEEP_DISTANCE) {
        element.remove();
        this.window.delete(lineIndex);
      }
    }
    const last = Math.min(lines.length - 1, index + REACH_AFTER);
    for (let i = Math.max(0, index - REACH_BEFORE); i <= last; i += 1) {
      const element = this.window.get(i) ?? this.enter(lines[i], i, i - index);
      element.className = i === index ? 'lyric current' : i < index ? 'lyric past' : 'lyric upcoming';
      element.style.setProperty('--row', String(i - index));
      element.style.setProperty('--distance', String(Math.abs(i - index)));
    }
  }

  /** Places line-mode elements so the anchor line sits in the middle and neighbours follow at their heights. */
  layoutLineMode(index: number): void {
    const anchor = Math.max(0, index);
    const gap = Number.parseFloat(getComputedStyle(this.stack).rowGap);
    const spacing = Number.isFinite(gap) ? gap : DEFAULT_GAP;
    const heights = new Map<number, number>();
    for (const [lineIndex, element] of this.window) heights.set(lineIndex, element.offsetHeight);
    const offsets = new Map<number, number>([[anchor, 0]]);
    for (const direction of [-1, 1]) {
      for (let c = anchor + direction; this.window.has(c); c += direction) {
        const previous = c - direction;
        const step = (heights.get(previous) ?? 0) / 2 + (heights.get(c) ?? 0) / 2 + spacing;
        offsets.set(c, (offsets.get(previous) ?? 0) + direction * step);
      }
    }
    for (const [lineIndex, element] of this.window) {
      element.style.setProperty('--line-y', `${offsets.get(lineIndex) ?? 0}px`);
    }
    this.layoutStale = false;
  }

  private showPlaceholder(title: string): void {
    this.stack.replaceChildren();
    this.window.clear();
    const placeholder = this.stack.ownerDocument.createElement('div');
    placeholder.className = 'lyric current';
    placeholder.textContent = title === '' ? UNTITLED_PLACEHOLDER : title;
    placeholder.style.setProperty('--row', '0');
    this.stack.append(placeholder);
  }

  private enter(line: LyricLine | undefined, lineIndex: number, row: number): HTMLElement {
    const document = this.stack.ownerDocument;
    const element = document.createElement('div');
    element.className = 'lyric entering';
    element.textContent = line?.text ?? '';
    // The romanisation, then the translation, each a smaller line that follows its line's state.
    for (const text of [line?.romanisation, line?.translation]) {
      if (text === undefined || text === '') continue;
      const below = document.createElement('span');
      below.className = 'lyric-sub';
      below.textContent = text;
      element.append(below);
    }
    // Reachable by keyboard, so a line can be chosen to seek to without a pointer.
    element.tabIndex = 0;
    this.lineIndexOf.set(element, lineIndex);
    element.style.setProperty('--row', String(row));
    this.stack.append(element);
    this.window.set(lineIndex, element);
    // Forces style and layout now, so the entering state is rendered and the line fades in from it.
    void element.offsetWidth;
    return element;
  }
}
