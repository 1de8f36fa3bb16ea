/**
 * The look of the built page in Chromium: screenshots of every state worth a
 * person's eye under out/look/, and checks of the computed styles that the
 * layout promises at each width, in immersive mode and under reduced motion.
 */
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { BrowserContext, Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { PAGE_ORIGIN, servePage } from '../testing/built-page';
import { usePageSuite } from '../testing/page-suite';
import { installFakeHost, type FakeSession } from '../testing/fake-host';

const SHOTS = fileURLToPath(new URL('../../out/look/', import.meta.url));

// The policy the app's own scheme serves the page with: only the lyric services are reached outside it.
const POLICY = [
  "default-src 'self'",
  "script-src 'self'",
  "style-src 'self' 'unsafe-inline'",
  'connect-src https://lrclib.net https://raw.githubusercontent.com https://api.liriqo.com',
  "img-src 'self' data:",
  "object-src 'none'",
].join('; ');

const WIDTHS = [
  { name: 'wide', width: 1440, height: 900 },
  { name: 'medium', width: 1000, height: 700 },
  { name: 'narrow', width: 780, height: 700 },
] as const;
type Viewport = (typeof WIDTHS)[number];

const PLAYING: FakeSession = {
  id: 'spotify',
  title: 'Northern Lights Over the Harbour',
  artist: 'The Quiet Tides',
  album: 'Night Ferry',
  playing: true,
  position: 63,
  duration: 241,
  rate: 1,
};

// Lines far apart, so the current line stays put while a test looks at it.
const WORD_LRC = [
  '[00:01.00]<00:01.00>Lanterns <00:01.60>drift <00:02.20>along <00:02.80>the <00:03.10>quay',
  '[00:30.00]<00:30.00>Every <00:30.60>window <00:31.20>holds <00:31.70>a <00:32.00>little <00:32.50>sky',
  '[01:00.00]<01:00.00>We <01:00.40>keep <01:00.80>the <01:01.10>night <01:01.60>awake',
  '[01:30.00]<01:30.00>Humming <01:30.70>with <01:31.10>the <01:31.40>engines',
  '[02:00.00]<02:00.00>Until <02:00.60>the <02:00.90>morning <02:01.50>calls <02:02.00>us <02:02.30>home',
  '[02:30.00]<02:30.00>Salt <02:30.50>on <02:30.80>the <02:31.10>railings',
].join('\n');
const LINE_LRC = WORD_LRC.replace(/<\d+:\d+\.\d+>/g, '');

// Frames come slowly on a busy machine; waits for the page are generous, never asserted on.
const SOON = { timeout: 10_000 };

const suite = usePageSuite(SHOTS);

interface Opened {
  context: BrowserContext;
  page: Page;
  /** Addresses the page's look tried to load from outside the app, and policy violations. */
  strays: () => Promise<string[]>;
}

interface OpenOptions {
  sessions?: FakeSession[];
  webgl?: boolean;
  reducedMotion?: 'reduce' | 'no-preference';
  /** LRCLIB answers the playing track with untimed text. */
  plainLyrics?: boolean;
}

async function violations(page: Page): Promise<string[]> {
  return page.evaluate(() => (window as unknown as { violations?: string[] }).violations ?? []);
}

async function open(viewport: Viewport, options: OpenOptions = {}): Promise<Opened> {
  const context = await suite.browser.newContext({
    viewport: { width: viewport.width, height: viewport.height },
    reducedMotion: options.reducedMotion ?? 'no-preference',
  });
  const page = await context.newPage();
  const strays: string[] = [];
  await installFakeHost(page, { sessions: options.sessions ?? [] });
  if (options.webgl === false) {
    // Without WebGL the stage never draws, so the lyric view is what shows.
    await page.addInitScript(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, kind: string, ...rest: unknown[]) {
        if (kind === 'webgl2' || kind === 'webgl') return null;
        return (getContext as (...args: unknown[]) => RenderingContext | null).call(this, kind, ...rest);
      } as typeof getContext;
    });
  }
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      (window as unknown as { violations: string[] }).violations ??= [];
      (window as unknown as { violations: string[] }).violations.push(`${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  await servePage(page, suite.folder);
  // Served after the page's own route is set up, so this one answers first: the document with the app's policy.
  await page.route(`${PAGE_ORIGIN}/`, (route) =>
    route.fulfill({
      status: 200,
      contentType: 'text/html',
      headers: { 'content-security-policy': POLICY },
      body: readFileSync(join(suite.folder, 'index.html')),
    }),
  );
  if (options.plainLyrics) await fakePlainLyrics(page, PLAYING);
  // Lyric lookups go out by design; what makes the look (fonts, sheets, images) never may.
  page.on('request', (request) => {
    const url = request.url();
    const look = ['font', 'stylesheet', 'image', 'script'].includes(request.resourceType());
    if (look && !url.startsWith(PAGE_ORIGIN) && !url.startsWith('data:')) strays.push(url);
  });
  await page.goto(`${PAGE_ORIGIN}/`);
  await page.waitForSelector('#stage');
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  return { context, page, strays: async () => [...strays, ...(await violations(page))] };
}

/** Waits until every finite animation and transition on the page has ended. */
async function settle(page: Page): Promise<void> {
  await page.evaluate(async () => {
    const finite = document
      .getAnimations()
      .filter((animation) => animation.effect?.getComputedTiming().iterations !== Infinity);
    await Promise.all(finite.map((animation) => animation.finished.catch(() => undefined)));
  });
}

async function shoot(page: Page, name: string): Promise<void> {
  await settle(page);
  await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}

/** Waits until the lookup for the followed track has ended, so it cannot replace lyrics imported after. */
async function lookupSettled(page: Page): Promise<void> {
  await expect
    .poll(() => page.locator('#sync-label').innerText(), { timeout: 20_000 })
    .not.toMatch(/^(WAITING FOR MUSIC|FINDING LYRICS)$/);
}

async function importLyrics(page: Page, name: string, text: string): Promise<void> {
  await page.setInputFiles('#lrc', { name, mimeType: 'text/plain', buffer: Buffer.from(text) });
}

/** Answers LRCLIB's exact lookup with a record of untimed text and its search with nothing. */
async function fakePlainLyrics(page: Page, session: FakeSession): Promise<void> {
  const record = {
    id: 7,
    trackName: session.title,
    artistName: session.artist,
    albumName: session.album,
    duration: session.duration,
    instrumental: false,
    plainLyrics: [
      'Lanterns drift along the quay',
      'Every window holds a little sky',
      '',
      'We keep the night awake',
      'Humming with the engines',
    ].join('\n'),
    syncedLyrics: null,
  };
  await page.route('https://lrclib.net/api/**', (route) =>
    route.fulfill({
      status: 200,
      contentType: 'application/json',
      body: JSON.stringify(route.request().url().includes('/api/get') ? record : []),
    }),
  );
}

const PRESETS = ['ship', 'lens', 'lens-visual', 'visual'] as const;

function computed(page: Page, selector: string, property: string, pseudo?: string): Promise<string> {
  return page
    .locator(selector)
    .first()
    .evaluate((element, [name, after]) => getComputedStyle(element, after).getPropertyValue(name), [
      property,
      pseudo ?? null,
    ] as const);
}

/** The rim and spark colours the side lights' canvases paint with, as a canvas reads them. */
function lightColours(page: Page): Promise<string[]> {
  return page.locator('.side-lights').evaluate((lights) => {
    const style = getComputedStyle(lights);
    const context = document.createElement('canvas').getContext('2d');
    return ['--light-edge', '--light-spark'].map((name) => {
      if (context === null) return '';
      context.fillStyle = style.getPropertyValue(name);
      return context.fillStyle;
    });
  });
}

async function box(page: Page, selector: string): Promise<{ x: number; y: number; width: number; height: number }> {
  const found = await page.locator(selector).first().boundingBox();
  if (found === null) throw new Error(`${selector} is not laid out`);
  return found;
}

async function turnImmersive(page: Page): Promise<void> {
  await page.click('#fullscreen');
  await expect.poll(() => page.evaluate(() => document.body.classList.contains('immersive')), SOON).toBe(true);
}

/** What immersive mode promises at any width: the stage alone, filling the window. */
async function expectImmersive(page: Page, viewport: Viewport): Promise<void> {
  for (const hidden of [
    'aside',
    'main > header',
    '.stage-top',
    '.stage-noise',
    '.light-ribbons',
    '.player',
    '.display-controls',
    '#status',
  ]) {
    expect(await computed(page, hidden, 'display'), hidden).toBe('none');
  }
  expect(await box(page, '#stage')).toEqual({ x: 0, y: 0, width: viewport.width, height: viewport.height });
  expect(await computed(page, '#stage', 'border-top-width')).toBe('0px');
  expect(await computed(page, '#stage', 'border-top-left-radius')).toBe('0px');
  expect(await computed(page, 'body', 'overflow-y')).toBe('hidden');
  expect(await computed(page, '#lyric-stack', 'cursor')).toBe('none');
}

// Where each width puts things: sidebar, top bar, timeline, transport and stage.
const LAYOUTS = [
  { viewport: WIDTHS[0], sidebar: 210, topBar: false, timeline: true, transportGap: '22px', stageHeight: 495 },
  { viewport: WIDTHS[1], sidebar: 170, topBar: false, timeline: false, transportGap: '13px', stageHeight: 385 },
  { viewport: WIDTHS[2], sidebar: 780, topBar: true, timeline: false, transportGap: '13px', stageHeight: 371 },
] as const;

describe('the look of the page', () => {
  for (const viewport of WIDTHS) {
    test(`idle, playing and settings at ${viewport.width} px`, async () => {
      const { context, page, strays } = await open(viewport);
      await shoot(page, `${viewport.name}-idle`);
      // The lights rest until something plays.
      expect(await computed(page, '.light-ellipse', 'animation-play-state')).toBe('paused');
      expect(await computed(page, '.light-spark', 'animation-play-state')).toBe('paused');
      await page.evaluate((session) => {
        window.fakeHost.sessions = [session];
      }, PLAYING);
      await expect.poll(() => page.locator('#track-title').innerText(), SOON).toBe(PLAYING.title);
      expect(await computed(page, '.light-ellipse', 'animation-play-state')).toBe('running');
      expect(await computed(page, '.light-spark', 'animation-play-state')).toBe('running');
      // Their stepped key frames come from the page's script; without them the lights stand still.
      for (const part of ['.light-ellipse', '.light-spark']) {
        const first = await computed(page, part, 'transform');
        await expect.poll(() => computed(page, part, 'transform'), SOON).not.toBe(first);
      }
      await shoot(page, `${viewport.name}-playing`);
      await page.click('#nav-connections');
      await shoot(page, `${viewport.name}-settings`);
      expect(await strays()).toEqual([]);
      await context.close();
    });

    test(`the lyric view's presentations at ${viewport.width} px`, async () => {
      const { context, page, strays } = await open(viewport, { sessions: [PLAYING], webgl: false });
      await lookupSettled(page);
      await importLyrics(page, 'night.lrc', WORD_LRC);
      await expect.poll(() => page.locator('#stage').getAttribute('data-timing'), SOON).toBe('word');
      for (const preset of PRESETS) {
        await page.click(`.styles [data-style="${preset}"]`);
        await shoot(page, `${viewport.name}-view-${preset}`);
      }
      await turnImmersive(page);
      await shoot(page, `${viewport.name}-view-immersive`);
      await expectImmersive(page, viewport);
      await page.keyboard.press('Escape');
      await importLyrics(page, 'night-lines.lrc', LINE_LRC);
      await expect.poll(() => page.locator('#stage').getAttribute('data-timing'), SOON).toBe('line');
      await shoot(page, `${viewport.name}-view-line`);
      // The line layout reads the gap as px; anything else would fall back to its default.
      const gap = await computed(page, '#lyric-stack', 'row-gap');
      expect(gap).toMatch(/^\d+(\.\d+)?px$/);
      expect(parseFloat(gap)).toBeGreaterThanOrEqual(18);
      expect(parseFloat(gap)).toBeLessThanOrEqual(32);
      expect(await computed(page, '.lyric.current', 'font-style')).toBe('italic');
      expect(await strays()).toEqual([]);
      await context.close();
    });

    test(`the GPU stage and plain lyrics at ${viewport.width} px`, async () => {
      const { context, page, strays } = await open(viewport, { sessions: [PLAYING], plainLyrics: true });
      await expect.poll(() => page.locator('#stage').getAttribute('data-timing'), { timeout: 20_000 }).toBe('plain');
      await shoot(page, `${viewport.name}-plain`);
      expect(await computed(page, '#plain-lyrics', 'display')).toBe('block');
      expect(await computed(page, '#lyric-stack', 'display')).toBe('none');
      expect(await computed(page, '.lyric-canvas', 'visibility')).toBe('hidden');
      await importLyrics(page, 'night.lrc', WORD_LRC);
      await expect.poll(() => page.locator('#stage').getAttribute('class'), SOON).toContain('gpu-lyrics');
      await shoot(page, `${viewport.name}-stage-word`);
      expect(await computed(page, '.lyric-canvas', 'visibility')).toBe('visible');
      expect(await computed(page, '#lyric-stack', 'opacity')).toBe('0');
      expect(await computed(page, '#plain-lyrics', 'display')).toBe('none');
      await turnImmersive(page);
      await shoot(page, `${viewport.name}-stage-immersive`);
      const stage = await box(page, '#stage');
      const canvas = await box(page, '.lyric-canvas');
      expect(canvas.width).toBeCloseTo(stage.width * 0.84, 0);
      expect(canvas.height).toBeCloseTo(stage.height * 0.88, 0);
      expect(await strays()).toEqual([]);
      await context.close();
    });
  }
});

describe('the layout at each width', () => {
  for (const layout of LAYOUTS) {
    test(`at ${layout.viewport.width} px`, async () => {
      const { context, page } = await open(layout.viewport, { sessions: [PLAYING] });
      await expect.poll(() => page.locator('#track-title').innerText(), SOON).toBe(PLAYING.title);
      expect((await box(page, 'aside')).width).toBe(layout.sidebar);
      expect(await computed(page, '.section-label', 'display')).toBe(layout.topBar ? 'none' : 'block');
      expect(await computed(page, '.sidebar-bottom', 'display')).toBe(layout.topBar ? 'none' : 'block');
      const brand = await box(page, '.brand');
      const [stageButton, settingsButton] = [await box(page, '#nav-stage'), await box(page, '#nav-connections')];
      const main = await box(page, '#app > main');
      if (layout.topBar) {
        // A bar above the main column: brand at the left, the two buttons side by side.
        expect(main.y).toBeGreaterThanOrEqual((await box(page, 'aside')).height);
        expect(settingsButton.y).toBe(stageButton.y);
        expect(stageButton.x).toBeGreaterThan(brand.x + brand.width);
        expect(settingsButton.x).toBeGreaterThan(stageButton.x);
      } else {
        expect(main.x).toBe(layout.sidebar);
        expect(settingsButton.y).toBeGreaterThan(stageButton.y);
        expect(stageButton.height).toBeLessThan(60);
      }
      expect((await box(page, '#stage')).height).toBeCloseTo(layout.stageHeight, 0);
      expect(await computed(page, '.transport', 'column-gap')).toBe(layout.transportGap);
      expect(await computed(page, '.timeline', 'display')).toBe(layout.timeline ? 'flex' : 'none');
      expect(await computed(page, '.display-word', 'display')).toBe(layout.timeline ? 'block' : 'none');
      const player = await box(page, '.player');
      const transport = await box(page, '.transport');
      if (layout.timeline) {
        const timeline = await box(page, '.timeline');
        expect(timeline.width).toBeCloseTo((player.width - 2 - 48) * 0.34, 0);
        expect(timeline.x).toBeGreaterThan(transport.x + transport.width);
      } else {
        // Pushed to the right end of the bar, inside its padding.
        expect(transport.x + transport.width).toBeCloseTo(player.x + player.width - 1 - 24, 0);
      }
      expect(await computed(page, '.word-unavailable', 'display')).toBe('none');
      await context.close();
    });
  }
});

describe('the bundled faces', () => {
  test('the page draws with its own fonts, from the app, within its policy', async () => {
    const { context, page, strays } = await open(WIDTHS[0], { sessions: [PLAYING] });
    await expect.poll(() => page.locator('#track-title').innerText(), SOON).toBe(PLAYING.title);
    const loaded = await page.evaluate(async () => ({
      italic: (await document.fonts.load('italic 750 40px "Inter Variable"', 'awake')).length,
      upright: (await document.fonts.load('600 40px "Inter Variable"', 'awake')).length,
      transport: (await document.fonts.load('16px "Mirl Symbols"', '\u23ee\u2161')).length,
    }));
    expect(loaded).toEqual({ italic: 1, upright: 1, transport: 2 });
    const fontFiles = await page.evaluate(() =>
      performance
        .getEntriesByType('resource')
        .map((entry) => entry.name)
        .filter((name) => name.endsWith('.woff2')),
    );
    expect(fontFiles.length).toBeGreaterThan(0);
    for (const file of fontFiles) expect(file.startsWith(`${PAGE_ORIGIN}/assets/`), file).toBe(true);
    expect(await strays()).toEqual([]);
    await context.close();
  });

  // The canvases paint with these colours (app/look/side-lights.browser.test.ts compares their painting).
  test('the side lights take the album colour when one is set, else light blue', async () => {
    const { context, page } = await open(WIDTHS[0]);
    const colours = (): Promise<string[]> => lightColours(page);
    expect(await colours()).toEqual(['rgba(165, 223, 255, 0.5)', '#d9f2ff']);
    await page.evaluate(() =>
      document.querySelector<HTMLElement>('#stage')?.style.setProperty('--album-primary', '200, 40, 90'),
    );
    expect(await colours()).toEqual(['rgba(200, 40, 90, 0.5)', '#c8285a']);
    await context.close();
  });

  // A rounded clip around the animated lights makes WebKit redraw the whole group every frame.
  test('the stage rounds its corners in the layers that reach them, with no rounded clip around the lights', async () => {
    const { context, page } = await open(WIDTHS[0]);
    const expected: [selector: string, overflow: string, radius: string][] = [
      ['#stage', 'visible', '20px'],
      ['.side-lights', 'hidden', '0px'],
      ['.album-ambient', 'visible', '20px'],
      ['.stage-noise', 'visible', '20px'],
      ['.light-ribbons', 'hidden', '20px'],
    ];
    for (const [selector, overflow, radius] of expected) {
      expect(await computed(page, selector, 'overflow'), selector).toBe(overflow);
      expect(await computed(page, selector, 'border-bottom-right-radius'), selector).toBe(radius);
    }
    await context.close();
  });
});

// Two strong areas, so the ambience has a primary and a secondary colour to show.
const ARTWORK = `data:image/svg+xml,${encodeURIComponent(
  [
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>",
    "<rect width='64' height='64' fill='#c2185b'/><rect x='32' width='32' height='64' fill='#1e63c8'/>",
    '</svg>',
  ].join(''),
)}`;

describe('the cover and the album ambience', () => {
  test('an artwork fills the cover and, with the ambience on, tints the stage and its lights', async () => {
    const { context, page, strays } = await open(WIDTHS[0]);
    await page.evaluate(
      ([session, artwork]) => {
        window.fakeHost.artwork = artwork;
        window.fakeHost.sessions = [session];
      },
      [PLAYING, ARTWORK] as const,
    );
    await expect.poll(() => page.locator('#album-cover').getAttribute('class'), SOON).toContain('has-art');
    expect(await computed(page, '#album-cover .brand-wave', 'display')).toBe('none');
    expect(await box(page, '#album-cover img')).toEqual(await box(page, '#album-cover'));
    expect(await computed(page, '#album-cover img', 'object-fit')).toBe('cover');
    await page.click('#nav-connections');
    await page.check('#album-ambience');
    await page.click('#nav-stage');
    const albumPrimary = (): Promise<string> =>
      page.locator('#stage').evaluate((stage) => stage.style.getPropertyValue('--album-primary'));
    await expect.poll(albumPrimary, SOON).not.toBe('');
    const primary = await albumPrimary();
    expect((await lightColours(page))[0]).toBe(`rgba(${primary}, 0.5)`);
    await shoot(page, 'wide-ambience');
    const layers = await page.locator('.album-ambient').evaluateAll((all) =>
      all.map((layer) => ({ opacity: getComputedStyle(layer).opacity, z: getComputedStyle(layer).zIndex })),
    );
    expect(layers.map((layer) => layer.opacity).sort()).toEqual(['0', '1']);
    expect(layers.every((layer) => layer.z === '0')).toBe(true);
    expect(await strays()).toEqual([]);
    await context.close();
  });
});

// WebKitGTK keeps memory for every change of an untyped custom property, and these change on
// every line. A registered property computes to its canonical value; an untyped one keeps the text.
describe("the lyric view's custom properties", () => {
  const CASES = [
    { property: '--row', given: '+2', computed: '2' },
    { property: '--distance', given: '03', computed: '3' },
    { property: '--line-y', given: 'calc(10px + 2.5px)', computed: '12.5px' },
    { property: '--line-scale', given: '1.50', computed: '1.5' },
  ] as const;

  test('are registered with their types, and not inherited by a line’s smaller lines', async () => {
    const { context, page } = await open(WIDTHS[0], { sessions: [PLAYING], webgl: false });
    await importLyrics(page, 'night.lrc', LINE_LRC);
    await expect.poll(() => page.locator('#lyric-stack .lyric').count(), SOON).toBeGreaterThan(1);
    const read = await page.locator('#lyric-stack .lyric').first().evaluate((line, cases) => {
      const below = line.ownerDocument.createElement('span');
      line.append(below);
      return cases.map(({ property, given }) => {
        line.style.setProperty(property, given);
        return {
          property,
          computed: getComputedStyle(line).getPropertyValue(property).trim(),
          below: getComputedStyle(below).getPropertyValue(property).trim(),
        };
      });
    }, CASES);
    const initial = { '--row': '0', '--distance': '0', '--line-y': '0px', '--line-scale': '1' };
    expect(read).toEqual(CASES.map(({ property, computed }) => ({ property, computed, below: initial[property] })));
    await context.close();
  });
});

describe('reduced motion', () => {
  const WAYS = [
    { name: "the system's preference", reducedMotion: 'reduce' as const, tick: false },
    { name: 'the Reduce motion setting', reducedMotion: 'no-preference' as const, tick: true },
  ];
  for (const way of WAYS) {
    test(`asked for by ${way.name}, nothing moves and the lines stand at their rows`, async () => {
      const { context, page } = await open(WIDTHS[0], {
        sessions: [PLAYING],
        webgl: false,
        reducedMotion: way.reducedMotion,
      });
      await lookupSettled(page);
      if (way.tick) {
        await page.click('#nav-connections');
        await page.check('#motion');
        await page.click('#nav-stage');
      }
      await expect.poll(() => page.evaluate(() => document.body.classList.contains('reduce-motion')), SOON).toBe(true);
      await importLyrics(page, 'night.lrc', WORD_LRC);
      await expect.poll(() => page.locator('#stage').getAttribute('data-timing'), SOON).toBe('word');
      await page.click('.styles [data-style="visual"]');
      await shoot(page, `reduced-motion-${way.tick ? 'setting' : 'system'}`);
      expect(await page.evaluate(() => document.getAnimations().length)).toBe(0);
      expect(await computed(page, '.side-lights', 'display')).toBe('none');
      expect(await computed(page, '.lyric.current', 'transition-duration')).toBe('0s');
      expect(await computed(page, '.lyric.current', 'animation-name', '::after')).toBe('none');
      expect(await computed(page, '#lyric-stack', 'transform')).toBe('none');
      const stack = await box(page, '#lyric-stack');
      const rows = await page.locator('#lyric-stack .lyric').evaluateAll((lines) =>
        lines.map((line) => ({
          row: Number(getComputedStyle(line).getPropertyValue('--row')),
          top: line.getBoundingClientRect().top,
          transform: getComputedStyle(line).transform,
        })),
      );
      expect(rows.length).toBeGreaterThan(2);
      for (const line of rows) {
        expect(line.transform).toBe('none');
        expect(Math.abs(line.top - stack.y - (stack.height * 0.36 + line.row * 92))).toBeLessThan(1);
      }
      await context.close();
    });
  }
});

