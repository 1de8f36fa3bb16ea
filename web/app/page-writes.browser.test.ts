/**
 * The page must not touch the document when nothing changed: an equal text
 * write still replaces the node, and every change of the player bar is laid
 * out and repainted, which in a window painted in software costs far more
 * than the frame's script. These tests count the writes themselves, with a
 * MutationObserver, against polls and frames counted in the page.
 */
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { PAGE_ORIGIN, servePage } from '../testing/built-page';
import { usePageSuite } from '../testing/page-suite';
import { installFakeHost, type FakeSession } from '../testing/fake-host';

const suite = usePageSuite();

const playing: FakeSession = {
  id: 'vlc',
  title: 'Song',
  artist: 'Artist',
  album: 'Album',
  playing: true,
  position: 30,
  duration: 200,
  rate: 1,
};

declare global {
  interface Window {
    /** Mutation records of the watched elements per "#id kind", and frames, since `start`. */
    pageWrites: { start: () => void; frames: () => number; stop: () => Record<string, number> };
  }
}

async function open(session: FakeSession): Promise<Page> {
  const page = await suite.browser.newPage({ viewport: { width: 1200, height: 800 } });
  await installFakeHost(page, { sessions: [session] });
  await servePage(page, suite.folder);
  await page.goto(`${PAGE_ORIGIN}/`);
  await expect.poll(() => page.locator('#track-title').innerText(), { timeout: 15_000 }).toBe('Song');
  // The title comes with the poll, the progress with the next frame, which the stage's start may
  // hold back; counting starts once the session is shown whole.
  await expect
    .poll(() => page.locator('#progress').evaluate((bar: HTMLProgressElement) => bar.value), { timeout: 15_000 })
    .toBeGreaterThan(0);
  await page.evaluate(() => {
    // What a poll and a frame of the shell write; the stage element only for its play state.
    const watched = [
      '#track-title',
      '#track-artist',
      '#source-label',
      '#toggle',
      '#sync-label',
      '#bridge-status',
      '#lyric-offset',
      '#progress',
    ];
    let records: Record<string, number> = {};
    let frames = 0;
    let counting = false;
    const count = (list: MutationRecord[]): void => {
      for (const record of list) {
        const target = record.target instanceof Element ? record.target : record.target.parentElement;
        const key = `#${target?.id ?? ''} ${record.attributeName ?? record.type}`;
        records[key] = (records[key] ?? 0) + 1;
      }
    };
    const observer = new MutationObserver(count);
    const countFrame = (): void => {
      if (!counting) return;
      frames += 1;
      requestAnimationFrame(countFrame);
    };
    window.pageWrites = {
      start() {
        records = {};
        frames = 0;
        counting = true;
        for (const selector of watched) {
          const element = document.querySelector(selector);
          if (element) observer.observe(element, { attributes: true, childList: true, characterData: true, subtree: true });
        }
        const stage = document.querySelector('#stage');
        if (stage) observer.observe(stage, { attributeFilter: ['data-playing'] });
        requestAnimationFrame(countFrame);
      },
      frames: () => frames,
      stop() {
        counting = false;
        count(observer.takeRecords());
        observer.disconnect();
        return records;
      },
    };
  });
  return page;
}

const sessionPolls = (page: Page): Promise<number> =>
  page.evaluate(() => window.fakeHost.calls.filter((call) => call.startsWith('media_sessions')).length);

/** Counts the writes while the page's own loop polls `polls` more times and draws `frames` frames. */
async function writesOver(page: Page, polls: number, frames: number): Promise<Record<string, number>> {
  await page.evaluate(() => window.pageWrites.start());
  const target = (await sessionPolls(page)) + polls;
  await expect.poll(() => sessionPolls(page), { timeout: 30_000 }).toBeGreaterThanOrEqual(target);
  await expect.poll(() => page.evaluate(() => window.pageWrites.frames()), { timeout: 30_000 }).toBeGreaterThanOrEqual(frames);
  return page.evaluate(() => window.pageWrites.stop());
}

describe('the page writes only what changed', () => {
  test('polls and frames that bring the same paused session write nothing', async () => {
    const page = await open({ ...playing, playing: false });
    const writes = await writesOver(page, 3, 20);
    expect(writes).toEqual({});
    await page.close();
  });

  test('a playing track writes its progress only once it moved a thousandth of the bar', async () => {
    // Ten hours of track: a thousandth of the bar is 36 s, far more than the frames counted.
    const page = await open({ ...playing, duration: 36_000 });
    const before = await page.locator('#progress').evaluate((bar: HTMLProgressElement) => bar.value);
    const writes = await writesOver(page, 3, 20);
    expect(writes).toEqual({});
    expect(await page.locator('#progress').evaluate((bar: HTMLProgressElement) => bar.value)).toBe(before);
    await page.close();
  });

  test('a playing track of ordinary length still moves its progress bar between polls', async () => {
    // The simulated player reports 30 s of 200 and on as it plays; the estimate runs on between polls.
    const page = await open(playing);
    await expect
      .poll(() => page.locator('#progress').evaluate((bar: HTMLProgressElement) => bar.value), { timeout: 15_000 })
      .toBeGreaterThan(30 / 200);
    await page.close();
  });

  test('a change the poll brings is still written at once', async () => {
    const page = await open(playing);
    await page.evaluate(() => {
      const session = window.fakeHost.sessions[0];
      if (session) session.title = 'Another song';
    });
    await expect.poll(() => page.locator('#track-title').innerText(), { timeout: 15_000 }).toBe('Another song');
    await page.close();
  });
});
