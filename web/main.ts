import { findHostBridge } from './app/host-bridge';
import { startShell } from './app/shell';
import { adoptFontStacks } from './render/font-families';

// Before anything is laid out, so that no text is ever matched against a face the system lacks.
adoptFontStacks(document);

// The stage pulls in three.js; loading it on demand keeps that chunk out of start-up.
try {
  startShell({
    document,
    window,
    host: findHostBridge(),
    storage: window.localStorage,
    loadStage: () => import('./render/lyric-stage'),
  });
} finally {
  // index.html keeps the body see-through until here. WebKit shows nothing of a page whose body
  // is invisible, so its first frame is the whole page: a frame of the bare background painted
  // while this script still loads would hold the page's own frame back until it had been drawn.
  document.body.style.removeProperty('opacity');
}
