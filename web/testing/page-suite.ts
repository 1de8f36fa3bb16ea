import { mkdirSync } from 'node:fs';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';

import { buildPage } from './built-page';
import { launchChromium } from './chromium';

/** What a browser test file shares across its cases: one Chromium and the page as shipped. */
export interface PageSuite {
  readonly browser: Browser;
  /** The folder the built page is served from. */
  readonly folder: string;
}

/**
 * Starts Chromium and builds the page before the file's cases and closes and removes both after
 * them; `shots` is made for the screenshots the cases save. Read the fields inside a case only.
 */
export function usePageSuite(shots?: string): PageSuite {
  let browser: Browser | undefined;
  let built: { folder: string; remove: () => void } | undefined;
  beforeAll(async () => {
    if (shots !== undefined) mkdirSync(shots, { recursive: true });
    [browser, built] = await Promise.all([launchChromium(), buildPage()]);
  });
  afterAll(async () => {
    await browser?.close();
    built?.remove();
  });
  const ready = <T>(value: T | undefined): T => {
    if (value === undefined) throw new Error('the page suite is read before its set-up ran');
    return value;
  };
  return {
    get browser() {
      return ready(browser);
    },
    get folder() {
      return ready(built).folder;
    },
  };
}
