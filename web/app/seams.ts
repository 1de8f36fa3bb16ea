/**
 * The small interfaces through which the shell reaches the modules that plug
 * into it: the lookup run, the artwork controller, the settings and the GPU
 * stage. The frame loop and the polls only ever call these.
 */
import type { LyricLine } from '../lyrics/model';
import type { HostBridge } from './host-bridge';
import type { MediaSession } from './session/media-session';
import type { PageElements } from './page/page-elements';
import type { PageState } from './page-state';

/** What the shell lends the modules that plug into it. */
export interface ShellContext {
  readonly state: PageState;
  readonly elements: PageElements;
  /** Null in a browser preview: then no host command is ever sent. */
  readonly host: HostBridge | null;
  showStatus(text: string): void;
  refreshTrackDisplay(): void;
  /** Rendered line index := -99, so the lyric view rebuilds its window on the next frame. */
  invalidateLineWindow(): void;
  /** The lyric view's reset (stack emptied, index -99) and the stage's clear, when there is a stage. */
  resetRenderers(): void;
  /** Timing mode "loading" until the next frame replaces it. */
  markLoading(): void;
  /** Reduced motion: the stored flag or the system's preference. */
  reducedMotion(): boolean;
  /** Looks the followed track up afresh, even when its identity is the one already shown. */
  lookUpAgain(): void;
}

/** The lookup run and file import. */
export interface LyricLookup {
  lookUpLyrics(track: MediaSession): Promise<void>;
  cancelLookup(): void;
  clearLyrics(): void;
  /** Installs the handlers of the lyric tools and the file input. */
  installHandlers(): void;
}

/** The artwork and album ambience controller. */
export interface ArtworkController {
  track(session: MediaSession): void;
  configure(ambienceOn: boolean, strength: number): void;
  dispose(): void;
}

/** Fetches a session's artwork as an image source, or null for none. */
export type ArtworkFetch = (session: MediaSession) => Promise<string | null>;

/** The stored settings and the appearance that follows from them. */
export interface Settings {
  /** Start-up step 3: catalogs switch, motion mode, expanded source. */
  readControlSettings(): void;
  /** Start-up step 5: the reduced-motion flag and the system preference's subscription. */
  startReducedMotion(): void;
  /** The stored player mode, "auto" when absent or empty. */
  storedPlayerMode(): string;
  /** Ambience switch and strength, applied to the artwork controller. */
  readAmbience(artwork: ArtworkController): void;
  /** Handlers of the settings controls, including the style buttons. */
  installHandlers(artwork: ArtworkController): void;
  /** Start-up step 9: the display style and the accent. */
  applyStyleAndAccent(): void;
  applyReducedMotion(): void;
  reducedMotion(): boolean;
  storePlayerMode(mode: string): void;
  /** Stops listening to the system's preference. */
  dispose(): void;
}

export type { CreateLyricStage, LyricStage } from '../render/stage-types';
