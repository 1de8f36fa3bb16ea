import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from '../testing/chromium';
import { bundleForPage } from '../testing/bundle';
import { ttmlBombs } from './fixtures/ttml-bombs';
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

/** What a bomb gave, summed up in the page so tens of thousands of letters need not cross back. */
type BombOutcome = { lines: number; words: number[]; text: string } | { error: string };

function bombInPage(xml: string): Promise<BombOutcome> {
  return page.evaluate((source) => {
    const api = (globalThis as unknown as { mirlTtml: { parseTtml(text: string): TtmlOutcome } }).mirlTtml;
    try {
      const outcome = api.parseTtml(source);
      if ('error' in outcome) return outcome;
      const words = outcome.lines.flatMap((line) => (line.words ?? []).map((word) => word.text.length));
      return { lines: outcome.lines.length, words, text: outcome.lines[0]?.text.slice(0, 3) ?? '' };
    } catch (error) {
      return { error: (error as Error).message };
    }
  }, xml);
}

// Chromium shares its XML parser with the app's web view; these documents
// froze the page for minutes before the reader made one pass over them.
describe('documents built to make the reader work, in Chromium', () => {
  test.each(ttmlBombs())('$name gives one line of one word', async ({ text, letters }) => {
    expect(await bombInPage(text)).toEqual({ lines: 1, words: [letters], text: 'aaa' });
  });
});
