// Placeholder until the GPU stage lands: an inert stage, so the lyric view draws alone.
import type { LyricStage } from '../player/seams';

export function createLyricStage(container: HTMLElement): LyricStage {
  void container;
  return { render: () => undefined, clear: () => undefined, dispose: () => undefined };
}
