import { findHostBridge } from './player/host-bridge';
import { startShell } from './player/shell';

// The stage pulls in three.js; loading it on demand keeps that chunk out of start-up.
startShell({
  document,
  window,
  host: findHostBridge(),
  storage: window.localStorage,
  loadStage: () => import('./render/lyric-stage'),
});
