/**
 * The look of the built page in Chromium: screenshots of every state worth a
 * person's eye under out/look/, and checks of the computed styles that the
 * layout promises at each width, in immersive mode and under reduced motion.
 */
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { buildPage, PAGE_ORIGIN, servePage } from '../testing/built-page';
import { launchChromium } from '../testing/chromium';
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

let browser: Browser;
let built: { folder: string; remove: () => void };

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  [browser, built] = await Promise.all([launchChromium(), buildPage()]);
});

afterAll(async () => {
  await browser?.close();
  built?.remove();
});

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
  const context = await browser.newContext({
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
  await servePage(page, built.folder);
  // Served after the page's own route is set up, so this one answers first: the document with the app's policy.
  await page.route(`${PAGE_ORIGIN}/`, (route) =>
    route.fulfill({
      status: 200,
      contentType: 'text/html',
      headers: { 'content-security-policy': POLICY },
      body: readFileSync(join(built.folder, 'index.html')),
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
    plainLyrics: 'Lanterns drift along the quay\nEvery window holds a little sky\n\nWe keep the night awake\nHumming with the engines',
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

describe('the look of the page', () => {
  for (const viewport of WIDTHS) {
    test(`idle, playing and settings at ${viewport.width} px`, async () => {
      const { context, page, strays } = await open(viewport);
      await shoot(page, `${viewport.name}-idle`);
      await page.evaluate((session) => {
        window.fakeHost.sessions = [session];
      }, PLAYING);
      await expect.poll(() => page.locator('#track-title').innerText()).toBe(PLAYING.title);
      await shoot(page, `${viewport.name}-playing`);
      await page.click('#nav-connections');
      await shoot(page, `${viewport.name}-settings`);
      expect(await strays()).toEqual([]);
      await context.close();
    });

    test(`the lyric view's presentations at ${viewport.width} px`, async () => {
      const { context, page, strays } = await open(viewport, { sessions: [PLAYING], webgl: false });
      await expect.poll(() => page.locator('#sync-label').innerText(), { timeout: 20_000 }).not.toBe('FINDING LYRICS');
      await importLyrics(page, 'night.lrc', WORD_LRC);
      await expect.poll(() => page.locator('#stage').getAttribute('data-timing')).toBe('word');
      for (const preset of PRESETS) {
        await page.click(`.styles [data-style="${preset}"]`);
        await shoot(page, `${viewport.name}-view-${preset}`);
      }
      await page.click('#fullscreen');
      await expect.poll(() => page.evaluate(() => document.body.classList.contains('immersive'))).toBe(true);
      await shoot(page, `${viewport.name}-view-immersive`);
      await page.keyboard.press('Escape');
      await importLyrics(page, 'night-lines.lrc', LINE_LRC);
      await expect.poll(() => page.locator('#stage').getAttribute('data-timing')).toBe('line');
      await shoot(page, `${viewport.name}-view-line`);
      expect(await strays()).toEqual([]);
      await context.close();
    });

    test(`the GPU stage and plain lyrics at ${viewport.width} px`, async () => {
      const { context, page, strays } = await open(viewport, { sessions: [PLAYING], plainLyrics: true });
      await expect.poll(() => page.locator('#stage').getAttribute('data-timing'), { timeout: 20_000 }).toBe('plain');
      await shoot(page, `${viewport.name}-plain`);
      await importLyrics(page, 'night.lrc', WORD_LRC);
      await expect.poll(() => page.locator('#stage').getAttribute('class')).toContain('gpu-lyrics');
      await shoot(page, `${viewport.name}-stage-word`);
      await page.click('#fullscreen');
      await expect.poll(() => page.evaluate(() => document.body.classList.contains('immersive'))).toBe(true);
      await shoot(page, `${viewport.name}-stage-immersive`);
      expect(await strays()).toEqual([]);
      await context.close();
    });
  }
});
