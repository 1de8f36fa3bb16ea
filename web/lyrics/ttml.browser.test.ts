import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from '../testing/chromium';
import { bundleForPage } from '../testing/bundle';
import { TTML_CASES, type TtmlOutcome } from './fixtures/ttml.fixtures';
import { checkTtmlOutcome } from './fixtures/ttml.check';

// jsdom's DOMParser is not the browser's; the same fixtures run here in
// Chromium, whose XML parser is the one the app's web view shares.
let browser: Browser;
let page: Page;

beforeAll(async () => {
  const script = await bundleForPage(fileURLToPath(new URL('./ttml.ts', import.meta.url)), 'mirlTtml');
  browser = await launchChromium();
  page = await browser.newPage();
  await page.setContent('<!doctype html><title>ttml</title>');
  await page.addScriptTag({ content: script });
});

afterAll(async () => {
  await browser?.close();
});

function runInPage(xml: string): Promise<TtmlOutcome> {
  return page.evaluate((source) => {
    const api = (globalThis as unknown as { mirlTtml: { parseTtml(text: string): TtmlOutcome } }).mirlTtml;
    try {
      return api.parseTtml(source);
    } catch (error) {
      return { error: (error as Error).message };
    }
  }, xml);
}

describe('parseTtml in Chromium', () => {
  test.each(TTML_CASES)('$name', async (c) => {
    checkTtmlOutcome(c, await runInPage(c.xml));
  });
});
