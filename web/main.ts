import { findHostBridge } from './app/host-bridge';
import { readHostMarker } from './app/page/host-marker';
import { startShell } from './app/shell';
import { adoptFontStacks } from './render/font-families';

// Before anything is laid out, so that no text is ever matched against a face the system lacks.
// The host names the installed faces; only a page without one measures them.
adoptFontStacks(document, readHostMarker(window).systemFaces);

// The stage pulls in three.js; loading it on demand keeps that chunk out of start-up.
startShell({
  document,
  window,
  host: findHostBridge(),
  storage: window.localStorage,
  loadStage: () => import('./render/lyric-stage'),
});
