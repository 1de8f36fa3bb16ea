/**
 * Shows the followed track's artwork in the player bar and lays a soft glow in
 * its colours over the stage. Polls call `track` twice a second, so this keeps
 * a small cache, spaces its retries, and lets only the newest request show.
 */
import { artworkKey } from '../../lyrics/track-identity';
import { ambienceBackground, clampStrength } from './ambience-style';
import type { MediaSession } from '../session/media-session';
import { extractPalette, type Palette } from './palette';
import type { ArtworkController, ArtworkFetch } from '../seams';

/** A decoded image, ready to be sampled at 32 × 32 px; null when it cannot be drawn. */
export interface DecodedArtwork {
  sample(): Uint8ClampedArray | null;
}

/** Loads an image source and resolves once it is fully decoded; rejects when it cannot be. */
export type ArtworkDecoder = (url: string) => Promise<DecodedArtwork>;

export interface ArtworkOptions {
  /** The page's monotonic clock in milliseconds. */
  now?: () => number;
  decode?: ArtworkDecoder;
}

interface Artwork {
  url: string;
  palette: Palette | null;
}

const CACHE_SIZE = 4;
const MAX_ATTEMPTS = 3;
const RETRY_PAUSE_MS = 1500;
const SAMPLE_SIZE = 32;

/** Decodes with an image element of the document and samples on a canvas that is released at once. */
export function decodeWithDocument(document: Document): ArtworkDecoder {
  return async (url) => {
    const image = document.createElement('img');
    image.decoding = 'async';
    image.src = url;
    await image.decode();
    return { sample: () => sampleImage(document, image) };
  };
}

function sampleImage(document: Document, image: HTMLImageElement): Uint8ClampedArray | null {
  const canvas = document.createElement('canvas');
  canvas.width = SAMPLE_SIZE;
  canvas.height = SAMPLE_SIZE;
  try {
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (context === null) return null;
    context.drawImage(image, 0, 0, SAMPLE_SIZE, SAMPLE_SIZE);
    return context.getImageData(0, 0, SAMPLE_SIZE, SAMPLE_SIZE).data;
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}

export class ArtworkAmbience implements ArtworkController {
  private readonly image: HTMLImageElement;
  private readonly layers: [HTMLElement, HTMLElement];
  private readonly now: () => number;
  private readonly decode: ArtworkDecoder;

  private readonly cache = new Map<string, Artwork>();
  private key = '';
  private request = 0;
  private artwork: Artwork | null = null;
  private visibleLayer: 0 | 1 = 0;
  private ambienceOn = false;
  private strength = 0.35;
  private disposed = false;
  private busy = false;
  private attempts = 0;
  private retryTime = 0;

  constructor(
    private readonly cover: HTMLElement,
    private readonly stage: HTMLElement,
    private readonly fetchArtwork: ArtworkFetch,
    private readonly reducedMotion: () => boolean,
    options: ArtworkOptions = {},
  ) {
    const image = cover.querySelector('img');
    const [first, second] = stage.querySelectorAll<HTMLElement>(':scope > .album-ambient');
    if (image === null || first === undefined || second === undefined) {
      throw new Error('The cover needs an img and the stage two .album-ambient layers');
    }
    this.image = image;
    this.layers = [first, second];
    this.now = options.now ?? (() => performance.now());
    this.decode = options.decode ?? decodeWithDocument(cover.ownerDocument);
  }

  track(session: MediaSession): void {
    const key = artworkKey(session);
    if (this.disposed) return;
    if (key === this.key) {
      if (key === '' || this.artwork !== null || this.busy) return;
      if (this.attempts >= MAX_ATTEMPTS || this.now() < this.retryTime) return;
    } else {
      this.attempts = 0;
      this.key = key;
      this.show(null);
    }
    this.request += 1;
    const request = this.request;
    if (key === '') return;
    const cached = this.cache.get(key);
    if (cached !== undefined) {
      this.show(cached);
      return;
    }
    this.busy = true;
    this.attempts += 1;
    void this.load(request, key, { ...session });
  }

  configure(ambienceOn: boolean, strength: number): void {
    if (this.disposed) return;
    this.ambienceOn = ambienceOn;
    this.strength = clampStrength(strength);
    this.paint();
  }

  dispose(): void {
    this.disposed = true;
    this.request += 1;
    this.cache.clear();
    this.image.removeAttribute('src');
  }

  private isCurrent(request: number): boolean {
    return !this.disposed && request === this.request;
  }

  private async load(request: number, key: string, session: MediaSession): Promise<void> {
    try {
      const url = await this.fetchArtwork(session);
      if (!this.isCurrent(request) || !url) return;
      const decoded = await this.decode(url);
      if (!this.isCurrent(request)) return;
      const pixels = decoded.sample();
      const artwork = { url, palette: pixels === null ? null : extractPalette(pixels) };
      this.cache.delete(key);
      this.cache.set(key, artwork);
      for (const oldest of this.cache.keys()) {
        if (this.cache.size <= CACHE_SIZE) break;
        this.cache.delete(oldest);
      }
      this.show(artwork);
    } catch {
      if (this.isCurrent(request)) this.show(null);
    } finally {
      // A request that a newer one has overtaken leaves the busy switch and retry time to it.
      if (request === this.request) {
        this.busy = false;
        this.retryTime = this.now() + RETRY_PAUSE_MS;
      }
    }
  }

  private show(artwork: Artwork | null): void {
    this.artwork = artwork;
    if (artwork === null) {
      this.image.hidden = true;
      this.image.removeAttribute('src');
      this.cover.classList.remove('has-art');
    } else {
      this.image.src = artwork.url;
      this.image.hidden = false;
      this.cover.classList.add('has-art');
    }
    this.paint();
  }

  // Two layers cross-fade by opacity alone, so no gradient is ever animated.
  private paint(): void {
    const palette = this.ambienceOn ? (this.artwork?.palette ?? null) : null;
    if (palette === null) this.stage.style.removeProperty('--album-primary');
    else this.stage.style.setProperty('--album-primary', palette.primary);
    const next = this.visibleLayer === 0 ? 1 : 0;
    const incoming = this.layers[next];
    const outgoing = this.layers[this.visibleLayer];
    const duration = this.reducedMotion() ? '0s' : '1.5s';
    incoming.style.transitionDuration = duration;
    outgoing.style.transitionDuration = duration;
    incoming.style.background = palette === null ? 'none' : ambienceBackground(palette, this.strength);
    incoming.style.opacity = '1';
    outgoing.style.opacity = '0';
    this.visibleLayer = next;
  }
}
