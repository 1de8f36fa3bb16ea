/** What wakes the resting frame loop: the user, the window, the stage's size and the fonts. */

// What a user does, or the window goes through, that may change the picture without changing
// anything a frame reads.
const WAKING_DOCUMENT_EVENTS = [
  'click',
  'input',
  'change',
  'keydown',
  'pointerdown',
  'wheel',
  'fullscreenchange',
  'visibilitychange',
];

/** Calls `wake` on each of them; answers the stage's size observer, for the page to disconnect. */
export function installWakers(document: Document, stage: HTMLElement, wake: () => void): ResizeObserver | null {
  for (const type of WAKING_DOCUMENT_EVENTS) {
    document.addEventListener(type, wake, { capture: true, passive: true });
  }
  const fonts = document.fonts as FontFaceSet | undefined;
  fonts?.addEventListener('loadingdone', wake);
  void fonts?.ready.then(wake);
  // The renderers redraw for a new size on their next frame, whatever resized them.
  if (typeof ResizeObserver !== 'function') return null;
  const observer = new ResizeObserver(wake);
  observer.observe(stage);
  return observer;
}
