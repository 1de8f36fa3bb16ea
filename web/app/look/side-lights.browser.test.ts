/**
 * The side lights as their canvases paint them, against the same elements painted by the style
 * sheet's backgrounds and shadows, at the same time of the same motion. Screenshots of each pair
 * are kept under out/lights/.
 */
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { PAGE_ORIGIN, servePage } from '../../testing/built-page';
import { installFakeHost, type FakeSession } from '../../testing/fake-host';
import { usePageSuite } from '../../testing/page-suite';

const SHOTS = fileURLToPath(new URL('../../../out/lights/', import.meta.url));
const suite = usePageSuite(SHOTS);

const PLAYING: FakeSession = {
  id: 'spotify',
  title: 'Harbour Lights',
  artist: 'The Quiet Tides',
  album: 'Night Ferry',
  playing: true,
  position: 63,
  duration: 241,
  rate: 1,
};

// The lights as elements painted them before the canvases did, and nothing else that moves.
const PAINTED_BY_THE_STYLE_SHEET = readFileSync(
  fileURLToPath(new URL('../../testing/painted-side-lights.css', import.meta.url)),
  'utf8',
);
const STILL = '.lyric-canvas, .lyric-stack, .plain-lyrics, .stage-top { visibility: hidden !important; }';

// A colour channel further apart than this, out of 255, is a differing pixel.
const TRACE = 4;
// Both screenshots are softened this much first, so that an edge drawn half a pixel aside counts as in place.
const SOFTEN_PX = 1.5;

async function addStyle(page: Page, id: string, css: string): Promise<void> {
  await page.evaluate(
    ([styleId, text]) => {
      const style = document.createElement('style');
      style.id = styleId;
      style.textContent = text;
      document.head.append(style);
    },
    [id, css] as const,
  );
}

async function open(width: number, height: number, album?: string): Promise<Page> {
  const context = await suite.browser.newContext({ viewport: { width, height }, reducedMotion: 'no-preference' });
  const page = await context.newPage();
  await installFakeHost(page, { sessions: [PLAYING] });
  await servePage(page, suite.folder);
  await page.goto(`${PAGE_ORIGIN}/`);
  await page.waitForSelector('#stage[data-playing="true"] .side-light-canvas');
  await addStyle(page, 'still', STILL);
  if (album !== undefined) {
    await page.evaluate((primary) => document.querySelector<HTMLElement>('#stage')?.style.setProperty('--album-primary', primary), album);
  }
  return page;
}

/** Holds every light animation at `seconds` and lets the canvases catch up; a screenshot of the lights. */
async function lightsAt(page: Page, seconds: number, name: string): Promise<Buffer> {
  await page.evaluate(async (milliseconds) => {
    for (const animation of document.getAnimations()) {
      if (!/^side-light-/.test((animation as CSSAnimation).animationName)) continue;
      animation.pause();
      animation.currentTime = milliseconds;
    }
    // The canvases look at the lights each step while the music plays.
    await new Promise((resolve) => setTimeout(resolve, 400));
  }, seconds * 1000);
  const box = await page.locator('.side-lights').boundingBox();
  if (box === null) throw new Error('no side lights');
  const shot = await page.screenshot({ clip: box });
  writeFileSync(join(SHOTS, `${name}.png`), shot);
  return shot;
}

/** How many pixels of two screenshots of one size differ by more than a trace, each softened alike. */
async function differing(page: Page, first: Buffer, second: Buffer): Promise<{ pixels: number; of: number }> {
  return page.evaluate(
    async ([one, two, trace, blur]) => {
      const read = async (base64: string): Promise<ImageData> => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        if (context === null) throw new Error('no 2D context');
        context.filter = `blur(${blur}px)`;
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [a, b] = await Promise.all([read(one), read(two)]);
      let pixels = 0;
      for (let at = 0; at < a.data.length; at += 4) {
        for (let channel = 0; channel < 3; channel += 1) {
          if (Math.abs((a.data[at + channel] ?? 0) - (b.data[at + channel] ?? 0)) > trace) {
            pixels += 1;
            break;
          }
        }
      }
      return { pixels, of: a.width * a.height };
    },
    [first.toString('base64'), second.toString('base64'), TRACE, SOFTEN_PX] as const,
  );
}

const CASES = [
  { name: 'wide', width: 1440, height: 900, seconds: 4, album: undefined },
  { name: 'wide-later', width: 1440, height: 900, seconds: 11.5, album: undefined },
  { name: 'narrow', width: 780, height: 700, seconds: 4, album: undefined },
  { name: 'album', width: 1000, height: 700, seconds: 6, album: '200, 40, 90' },
] as const;

describe('the side lights painted in canvases', () => {
  for (const each of CASES) {
    test(`match the style sheet's painting, ${each.name}`, async () => {
      const page = await open(each.width, each.height, each.album);
      const canvas = await lightsAt(page, each.seconds, `${each.name}-canvas`);
      const nextStep = await lightsAt(page, each.seconds + 0.25, `${each.name}-next-step`);
      await addStyle(page, 'painted', PAINTED_BY_THE_STYLE_SHEET);
      const painted = await lightsAt(page, each.seconds, `${each.name}-style-sheet`);
      const unlike = await differing(page, canvas, painted);
      const step = await differing(page, canvas, nextStep);
      // One step moves the lights visibly to this comparison, so it would see a part out of place.
      expect(step.pixels).toBeGreaterThan(step.of / 2000);
      // The canvases are nearer the style sheet's painting than the lights are to themselves one step on.
      expect(unlike.pixels, `${unlike.pixels} of ${unlike.of} pixels differ; one step moves ${step.pixels}`).toBeLessThan(
        step.pixels / 2,
      );
      await page.context().close();
    });
  }
});
