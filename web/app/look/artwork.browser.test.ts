import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { bundleForPage } from '../../testing/bundle';
import { launchChromium } from '../../testing/chromium';

// The controller with the browser's own image decoding and canvas read-back;
// only the host's fetch is replaced, by one that answers a picture drawn here.
let browser: Browser;
let page: Page;
let script: string;

beforeAll(async () => {
  script = await bundleForPage(fileURLToPath(new URL('./artwork.ts', import.meta.url)), 'mirlArtwork');
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
});

beforeEach(async () => {
  await page?.close();
  page = await browser.newPage();
  await page.setContent(`<!doctype html>
    <div id="album-cover"><svg></svg><img alt="Current track artwork" hidden></div>
    <div id="stage"><div class="album-ambient"></div><div class="album-ambient"></div></div>
    <script>
      // A 640 × 480 PNG: red over the top 60 %, blue below.
      function picture() {
        const canvas = document.createElement('canvas');
        canvas.width = 640;
        canvas.height = 480;
        const context = canvas.getContext('2d');
        context.fillStyle = '#e01e1e';
        context.fillRect(0, 0, 640, 288);
        context.fillStyle = '#1e28dc';
        context.fillRect(0, 288, 640, 192);
        return canvas.toDataURL('image/png');
      }
    </script>`);
  await page.addScriptTag({ content: script });
});

function channels(text: string): number[] {
  return text.split(', ').map(Number);
}

describe('decoding with the document', () => {
  test('samples any picture at 32 × 32 pixels', async () => {
    const sample = await page.evaluate(async () => {
      const { decodeWithDocument } = (globalThis as unknown as { mirlArtwork: typeof import('./artwork') }).mirlArtwork;
      const decoded = await decodeWithDocument(document)((globalThis as unknown as { picture(): string }).picture());
      const pixels = decoded.sample();
      return pixels === null ? null : { length: pixels.length, top: [...pixels.slice(0, 4)], bottom: [...pixels.slice(-4)] };
    });
    expect(sample).toEqual({ length: 32 * 32 * 4, top: [224, 30, 30, 255], bottom: [30, 40, 220, 255] });
  });

  test('rejects what cannot be decoded', async () => {
    const outcome = await page.evaluate(async () => {
      const { decodeWithDocument } = (globalThis as unknown as { mirlArtwork: typeof import('./artwork') }).mirlArtwork;
      return decodeWithDocument(document)('data:image/png;base64,AAAAAAAA').then(
        () => 'decoded',
        () => 'rejected',
      );
    });
    expect(outcome).toBe('rejected');
  });
});

test('shows a fetched picture on the cover and takes the stage glow from its colours', async () => {
  const shown = await page.evaluate(async () => {
    const { ArtworkAmbience } = (globalThis as unknown as { mirlArtwork: typeof import('./artwork') }).mirlArtwork;
    const url = (globalThis as unknown as { picture(): string }).picture();
    const cover = document.querySelector<HTMLElement>('#album-cover')!;
    const stage = document.querySelector<HTMLElement>('#stage')!;
    const artwork = new ArtworkAmbience(cover, stage, async () => url, () => false);
    artwork.configure(true, 0.35);
    artwork.track({ id: 'demo', title: 'Red', artist: 'A', album: 'B', playing: true, position: 0, duration: 1, rate: 1 });
    for (let i = 0; i < 200 && !cover.classList.contains('has-art'); i += 1) {
      await new Promise((done) => setTimeout(done, 10));
    }
    const image = cover.querySelector('img')!;
    const layers = [...stage.querySelectorAll<HTMLElement>('.album-ambient')];
    const visible = layers.find((layer) => layer.style.opacity === '1');
    return {
      hasArt: cover.classList.contains('has-art'),
      source: image.src === url,
      hidden: image.hidden,
      primary: stage.style.getPropertyValue('--album-primary'),
      background: visible ? getComputedStyle(visible).backgroundImage : '',
    };
  });
  expect(shown).toMatchObject({ hasArt: true, source: true, hidden: false });
  const [red, green, blue] = channels(shown.primary);
  // Red covers more of the picture, so it leads; the rows where the two meet may blur a little.
  expect(red).toBeGreaterThan(200);
  expect(green! + blue!).toBeLessThan(80);
  expect(shown.background).toContain(`rgba(${shown.primary}, 0.35)`);
  expect(shown.background).toMatch(/rgba\(\d+, \d+, 2\d\d, 0\.29/);
});
