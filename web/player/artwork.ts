// Placeholder until the artwork controller lands: the cover keeps its placeholder.
import type { ArtworkController, ArtworkFetch } from './seams';
import type { MediaSession } from './media-session';

export class ArtworkAmbience implements ArtworkController {
  constructor(cover: HTMLElement, stage: HTMLElement, fetchArtwork: ArtworkFetch, reducedMotion: () => boolean) {
    void cover;
    void stage;
    void fetchArtwork;
    void reducedMotion;
  }
  track(session: MediaSession): void {
    void session;
  }
  configure(ambienceOn: boolean, strength: number): void {
    void ambienceOn;
    void strength;
  }
  dispose(): void {}
}
