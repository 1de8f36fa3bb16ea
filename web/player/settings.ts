// Placeholder until the settings land: defaults only, nothing stored.
import type { ArtworkController, Settings, ShellContext } from './seams';

export function createSettings(context: ShellContext, storage: Storage): Settings {
  void storage;
  return {
    readControlSettings: () => undefined,
    startReducedMotion: () => undefined,
    storedPlayerMode: () => 'auto',
    readAmbience: (artwork: ArtworkController) => artwork.configure(false, 0.35),
    installHandlers: () => undefined,
    applyStyleAndAccent: () => context.elements.stage.setAttribute('data-style', 'lens-visual'),
    applyReducedMotion: () => undefined,
    reducedMotion: () => false,
    storePlayerMode: () => undefined,
    dispose: () => undefined,
  };
}
