import { beforeEach, describe, expect, it } from 'vitest';

import { artworkKey } from '../../lyrics/track-identity';
import { ambienceBackground, clampStrength } from './ambience-style';
import { ArtworkAmbience, type ArtworkDecoder } from './artwork';
import type { MediaSession } from '../session/media-session';
import { idlePlaceholder } from '../session/media-session';

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

/** Lets every pending promise chain run to its end. */
const settle = () => new Promise<void>((done) => setTimeout(done, 0));

function session(title: string, extra: Partial<MediaSession> = {}): MediaSession {
  return { id: 'demo', title, artist: 'Artist', album: 'Album', playing: true, position: 0, duration: 200, rate: 1, ...extra };
}

/** A 32 × 32 sample of one colour. */
function solid(red: number, green: number, blue: number): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(32 * 32 * 4);
  for (let offset = 0; offset < pixels.length; offset += 4) pixels.set([red, green, blue, 255], offset);
  return pixels;
}

const RED = solid(220, 30, 30);
const RED_PALETTE = { primary: '220, 30, 30', secondary: '220, 30, 30' };
const WHITE = solid(255, 255, 255);

/** The browser's own spelling of a background, so comparisons do not depend on its normalising. */
function normalised(background: string): string {
  const probe = document.createElement('div');
  probe.style.background = background;
  return probe.style.background;
}

interface Fetch {
  session: MediaSession;
  at: number;
  answer: Deferred<string | null>;
}

let now = 0;
let fetches: Fetch[];
let decodes: Array<{ url: string; answer: Deferred<Uint8ClampedArray | null> }>;
let reduced = false;
let cover: HTMLElement;
let stage: HTMLElement;
let image: HTMLImageElement;
let layers: HTMLElement[];

/** Decoding answers at once unless a test holds it back. */
let holdDecodes = false;
const decode: ArtworkDecoder = async (url) => {
  if (url.startsWith('data:broken')) throw new Error('cannot decode');
  const answer = deferred<Uint8ClampedArray | null>();
  decodes.push({ url, answer });
  if (!holdDecodes) answer.resolve(url.includes('white') ? WHITE : RED);
  const pixels = await answer.promise;
  return { sample: () => pixels };
};

function controller(): ArtworkAmbience {
  return new ArtworkAmbience(
    cover,
    stage,
    (asked) => {
      const answer = deferred<string | null>();
      fetches.push({ session: asked, at: now, answer });
      return answer.promise;
    },
    () => reduced,
    { now: () => now, decode },
  );
}

beforeEach(() => {
  now = 0;
  fetches = [];
  decodes = [];
  reduced = false;
  holdDecodes = false;
  document.body.innerHTML = `
    <div id="album-cover" class="album-cover"><svg></svg><img alt="Current track artwork" hidden></div>
    <div id="stage"><div class="album-ambient"></div><div class="album-ambient"></div><div id="lyric-stack"></div></div>`;
  cover = document.querySelector<HTMLElement>('#album-cover')!;
  stage = document.querySelector<HTMLElement>('#stage')!;
  image = cover.querySelector('img')!;
  layers = [...stage.querySelectorAll<HTMLElement>('.album-ambient')];
});

function shownUrl(): string | null {
  if (!cover.classList.contains('has-art') || image.hidden) return null;
  return image.getAttribute('src');
}

function visibleLayer(): HTMLElement {
  const visible = layers.filter((layer) => layer.style.opacity === '1');
  expect(visible).toHaveLength(1);
  expect(layers.filter((layer) => layer.style.opacity === '0')).toHaveLength(1);
  return visible[0]!;
}

describe('retries for a player without artwork', () => {
  it('asks three times, each at least 1.5 s after the previous attempt ended, then not again for that track', async () => {
    const artwork = controller();
    const track = session('No Cover');
    // Polls every half second for 20 s; each fetch answers "none" 200 ms after it was asked.
    for (now = 0; now <= 20_000; now += 100) {
      if (now % 500 === 0) artwork.track({ ...track, position: now / 1000 });
      for (const fetch of fetches) if (now - fetch.at === 200) fetch.answer.resolve(null);
      await settle();
    }
    expect(fetches.map((fetch) => fetch.at)).toEqual([0, 2000, 4000]);
    expect(shownUrl()).toBeNull();

    artwork.track(session('Next Song'));
    expect(fetches).toHaveLength(4);
  });

  it('counts failed fetches and undecodable answers as attempts and shows nothing for them', async () => {
    const artwork = controller();
    artwork.track(session('Flaky'));
    fetches[0]!.answer.reject(new Error('player gone'));
    await settle();
    expect(shownUrl()).toBeNull();
    now = 1500;
    artwork.track(session('Flaky'));
    fetches[1]!.answer.resolve('data:broken');
    await settle();
    expect(shownUrl()).toBeNull();
    now = 3000;
    artwork.track(session('Flaky'));
    fetches[2]!.answer.resolve('data:image/png;base64,red');
    await settle();
    expect(shownUrl()).toBe('data:image/png;base64,red');
    now = 9000;
    artwork.track(session('Flaky'));
    expect(fetches).toHaveLength(3);
  });

  it('asks once while a slow fetch is in flight, however often it is polled', async () => {
    const artwork = controller();
    for (now = 0; now < 10_000; now += 500) artwork.track(session('Slow'));
    expect(fetches).toHaveLength(1);
  });
});

describe('which tracks are asked for', () => {
  it('asks nothing for the idle placeholder and hands the fetch a copy of the record', () => {
    const artwork = controller();
    artwork.track(idlePlaceholder());
    expect(fetches).toHaveLength(0);
    const record = session('Copy');
    artwork.track(record);
    expect(fetches[0]!.session).toEqual(record);
    expect(fetches[0]!.session).not.toBe(record);
  });

  it.each([
    { what: 'position and duration', change: { position: 50, duration: 10 }, fetches: 1 },
    { what: 'play state', change: { playing: false }, fetches: 1 },
    { what: 'album', change: { album: 'Other' }, fetches: 2 },
    { what: 'artist', change: { artist: 'Other' }, fetches: 2 },
    { what: 'player', change: { id: 'other' }, fetches: 2 },
  ])('a change of $what makes $fetches fetch(es) in all', async ({ change, fetches: expected }) => {
    const artwork = controller();
    artwork.track(session('Key'));
    fetches[0]!.answer.resolve(null);
    await settle();
    artwork.track(session('Key', change));
    expect(fetches).toHaveLength(expected);
  });

  it('builds the key from id, title, artist and album, and none without an id', () => {
    expect(artworkKey(session('T'))).toBe('["demo","T","Artist","Album"]');
    expect(artworkKey(session('T', { id: '' }))).toBe('');
  });
});

describe('cache of the last four artworks', () => {
  it('shows one of the last four tracks at once without a fetch, and fetches an older one again', async () => {
    const artwork = controller();
    const titles = ['A', 'B', 'C', 'D', 'E'];
    for (const title of titles) {
      artwork.track(session(title));
      fetches.at(-1)!.answer.resolve(`data:image/png;base64,${title}`);
      await settle();
      expect(shownUrl()).toBe(`data:image/png;base64,${title}`);
    }
    expect(fetches).toHaveLength(5);
    for (const title of ['B', 'C', 'D', 'E']) {
      artwork.track(session(title));
      expect(shownUrl()).toBe(`data:image/png;base64,${title}`);
    }
    expect(fetches).toHaveLength(5);
    artwork.track(session('A'));
    expect(shownUrl()).toBeNull();
    expect(fetches).toHaveLength(6);
  });
});

describe('only the newest request shows', () => {
  it('never lets an answer for an older track show over the newer one', async () => {
    const artwork = controller();
    artwork.track(session('Old'));
    artwork.track(session('New'));
    const [old, newer] = fetches;
    newer!.answer.resolve('data:image/png;base64,new');
    await settle();
    old!.answer.resolve('data:image/png;base64,old');
    await settle();
    expect(shownUrl()).toBe('data:image/png;base64,new');
  });

  it('drops an older answer that comes first, and leaves the busy switch to the newer request', async () => {
    const artwork = controller();
    artwork.track(session('Old'));
    artwork.track(session('New'));
    fetches[0]!.answer.resolve('data:image/png;base64,old');
    await settle();
    expect(shownUrl()).toBeNull();
    now = 5000;
    artwork.track(session('New'));
    expect(fetches).toHaveLength(2);
    fetches[1]!.answer.resolve('data:image/png;base64,new');
    await settle();
    expect(shownUrl()).toBe('data:image/png;base64,new');
  });

  it('waits for decoding before showing, and drops a decode that a newer track overtook', async () => {
    holdDecodes = true;
    const artwork = controller();
    artwork.track(session('First'));
    fetches[0]!.answer.resolve('data:image/png;base64,first');
    await settle();
    expect(decodes).toHaveLength(1);
    expect(shownUrl()).toBeNull();
    artwork.track(session('Second'));
    decodes[0]!.answer.resolve(RED);
    await settle();
    expect(shownUrl()).toBeNull();
    fetches[1]!.answer.resolve('data:image/png;base64,second');
    await settle();
    decodes[1]!.answer.resolve(RED);
    await settle();
    expect(shownUrl()).toBe('data:image/png;base64,second');
  });
});

describe('dispose', () => {
  it('drops a fetch in flight and makes every later call do nothing', async () => {
    const artwork = controller();
    artwork.configure(true, 0.35);
    artwork.track(session('Leaving'));
    artwork.dispose();
    fetches[0]!.answer.resolve('data:image/png;base64,late');
    await settle();
    expect(decodes).toHaveLength(0);
    expect(shownUrl()).toBeNull();
    expect(image.hasAttribute('src')).toBe(false);
    const before = layers.map((layer) => layer.style.cssText);
    artwork.track(session('After'));
    artwork.configure(false, 0.5);
    expect(fetches).toHaveLength(1);
    expect(layers.map((layer) => layer.style.cssText)).toEqual(before);
  });

  it('removes the shown image source', async () => {
    const artwork = controller();
    artwork.track(session('Shown'));
    fetches[0]!.answer.resolve('data:image/png;base64,shown');
    await settle();
    artwork.dispose();
    expect(image.hasAttribute('src')).toBe(false);
  });
});

describe('the cover and the ambience', () => {
  async function showRed(artwork: ArtworkAmbience): Promise<void> {
    artwork.track(session('Red'));
    fetches.at(-1)!.answer.resolve('data:image/png;base64,red');
    await settle();
  }

  it('shows the image with has-art, and hides it again for a track without artwork', async () => {
    const artwork = controller();
    await showRed(artwork);
    expect(image.hidden).toBe(false);
    expect(image.getAttribute('src')).toBe('data:image/png;base64,red');
    expect(cover.classList.contains('has-art')).toBe(true);
    artwork.track(session('Bare'));
    expect(image.hidden).toBe(true);
    expect(image.hasAttribute('src')).toBe(false);
    expect(cover.classList.contains('has-art')).toBe(false);
  });

  it('keeps the stage dark while the ambience is off, and cross-fades the glow in when it is switched on', async () => {
    const artwork = controller();
    artwork.configure(false, 0.35);
    await showRed(artwork);
    expect(stage.style.getPropertyValue('--album-primary')).toBe('');
    const dark = visibleLayer();
    expect(dark.style.background).toBe(normalised('none'));

    artwork.configure(true, 0.35);
    expect(stage.style.getPropertyValue('--album-primary')).toBe('220, 30, 30');
    const glowing = visibleLayer();
    expect(glowing).not.toBe(dark);
    expect(glowing.style.background).toBe(normalised(ambienceBackground(RED_PALETTE, 0.35)));
    expect(layers.map((layer) => layer.style.transitionDuration)).toEqual(['1.5s', '1.5s']);

    artwork.configure(false, 0.35);
    expect(stage.style.getPropertyValue('--album-primary')).toBe('');
    expect(visibleLayer()).toBe(dark);
    expect(dark.style.background).toBe(normalised('none'));
  });

  it('changes at once under reduced motion', async () => {
    const artwork = controller();
    reduced = true;
    artwork.configure(true, 0.35);
    await showRed(artwork);
    expect(layers.map((layer) => layer.style.transitionDuration)).toEqual(['0s', '0s']);
    reduced = false;
    artwork.configure(true, 0.4);
    expect(layers.map((layer) => layer.style.transitionDuration)).toEqual(['1.5s', '1.5s']);
  });

  it('shows an artwork without a palette on the cover but leaves the stage dark', async () => {
    const artwork = controller();
    artwork.configure(true, 0.35);
    artwork.track(session('White'));
    fetches[0]!.answer.resolve('data:image/png;base64,white');
    await settle();
    expect(shownUrl()).toBe('data:image/png;base64,white');
    expect(stage.style.getPropertyValue('--album-primary')).toBe('');
    expect(visibleLayer().style.background).toBe(normalised('none'));
  });

  it('keeps the strength within 0.1 to 0.6', async () => {
    const artwork = controller();
    await showRed(artwork);
    artwork.configure(true, 0.9);
    expect(visibleLayer().style.background).toBe(normalised(ambienceBackground(RED_PALETTE, 0.6)));
    expect([clampStrength(0.05), clampStrength(0.35), clampStrength(0.61)]).toEqual([0.1, 0.35, 0.6]);
  });
});

describe('ambienceBackground', () => {
  it('puts the primary low on the left and a fainter secondary high on the right', () => {
    expect(ambienceBackground({ primary: '220, 30, 30', secondary: '30, 40, 220' }, 0.35)).toBe(
      'radial-gradient(ellipse at 8% 62%,rgba(220, 30, 30,0.35),transparent 58%),' +
        'radial-gradient(ellipse at 95% 25%,rgba(30, 40, 220,0.2975),transparent 58%)',
    );
  });
});
