// Placeholder until the lookup run lands: clears lyrics and looks nothing up.
import type { LyricLookup, ShellContext } from './seams';

export function createLyricLookup(context: ShellContext): LyricLookup {
  const clearLyrics = (): void => {
    context.state.plainLyrics = '';
    context.elements.plainLyrics.textContent = '';
    context.state.lyricLines = [];
    context.resetRenderers();
    context.markLoading();
  };
  return {
    lookUpLyrics: () => Promise.resolve(),
    cancelLookup: () => undefined,
    clearLyrics,
    installHandlers: () => undefined,
  };
}
