/**
 * The lyric strip's document: the large line with its words, the translation under it and the
 * next line, a button to leave, and edges to size it by. It writes to the document only when
 * what it shows changes, so a strip whose line stands still costs nothing.
 */
import type { StripLines } from './strip-lines';
import { stripKey } from './strip-lines';

export const STRIP_EDGES = ['n', 'ne', 'e', 'se', 's', 'sw', 'w', 'nw'] as const;
export type StripEdge = (typeof STRIP_EDGES)[number];

export interface StripElements {
  readonly root: HTMLElement;
  readonly main: HTMLElement;
  readonly translation: HTMLElement;
  readonly next: HTMLElement;
  readonly leave: HTMLButtonElement;
}

function element<K extends keyof HTMLElementTagNameMap>(document: Document, tag: K, className: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  made.className = className;
  return made;
}

/** Makes the strip, hidden until the window becomes one. */
export function buildStrip(document: Document): StripElements {
  const root = element(document, 'section', 'lyric-strip');
  root.hidden = true;
  root.setAttribute('aria-label', 'Lyric strip');
  const main = element(document, 'p', 'strip-main');
  const translation = element(document, 'p', 'strip-translation');
  const next = element(document, 'p', 'strip-next');
  const leave = element(document, 'button', 'strip-leave');
  leave.type = 'button';
  leave.id = 'strip-leave';
  leave.title = 'Back to the window (Escape)';
  leave.setAttribute('aria-label', 'Back to the window');
  leave.textContent = '\u00d7';
  const edges = STRIP_EDGES.map((edge) => {
    const grip = element(document, 'div', `strip-edge strip-edge-${edge}`);
    grip.dataset['edge'] = edge;
    return grip;
  });
  root.append(main, translation, next, leave, ...edges);
  return { root, main, translation, next, leave };
}

function fillMain(main: HTMLElement, shown: StripLines): void {
  if (shown.words.length === 0) {
    main.textContent = shown.main;
    return;
  }
  const document = main.ownerDocument;
  main.replaceChildren(
    ...shown.words.map((word) => {
      const span = document.createElement('span');
      span.className = `strip-word ${word.state}`;
      span.textContent = word.text;
      return span;
    }),
  );
}

export class StripView {
  private shownKey = '';

  constructor(private readonly elements: StripElements) {}

  /** Shows `shown`; nothing is written when it is what the strip shows already. */
  show(shown: StripLines): void {
    const key = stripKey(shown);
    if (key === this.shownKey) return;
    this.shownKey = key;
    fillMain(this.elements.main, shown);
    this.elements.translation.textContent = shown.translation;
    this.elements.translation.hidden = shown.translation === '';
    this.elements.next.textContent = shown.next;
  }

  /** The next show writes again, as after the strip was hidden. */
  forget(): void {
    this.shownKey = '';
  }
}
