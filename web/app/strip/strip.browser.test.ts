import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { PAGE_ORIGIN, servePage } from '../../testing/built-page';
import { usePageSuite } from '../../testing/page-suite';
import { installFakeHost, type FakeHostState } from '../../testing/fake-host';

const SHOTS = fileURLToPath(new URL('../../../out/strip/', import.meta.url));

const LYRICS = `[00:00.00]Lights along the river
[00:20.00]<00:20.00>The <00:21.00>strip <00:22.00>shows <00:23.00>this <00:24.00>line<00:25.00>
[00:40.00]And this one after
`;

const suite = usePageSuite(SHOTS);

const eventually = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });

async function open(host: Partial<FakeHostState>): Promise<Page> {
  const page = await suite.browser.newPage({ viewport: { width: 1200, height: 800 } });
  await installFakeHost(page, host, { platform: 'Linux' });
  await servePage(page, suite.folder);
  await page.goto(`${PAGE_ORIGIN}/`);
  return page;
}

const river = {
  id: 'demo',
  title: 'River',
  artist: 'The Demo Band',
  album: '',
  playing: false,
  position: 22.5,
  duration: 60,
  rate: 1,
};

const stripCalls = (page: Page): Promise<string[]> =>
  page.evaluate(() => window.fakeHost.calls.map((call) => call.split(' ')[0] ?? '').filter((command) => command.includes('strip')));

describe('the lyric strip in a browser with a simulated host', () => {
  test('the key L shows the sung line with its words lit, the next line, and Escape gives the page back', async () => {
    const page = await open({
      sessions: [river],
      localLyrics: { origin: 'sidecar', name: 'river.lrc', format: 'lrc', text: LYRICS },
    });
    await eventually(() => page.locator('#sync-label').innerText()).toBe('LOCAL FILE · WORD TIMINGS');
    await page.keyboard.press('l');
    await eventually(() => page.evaluate(() => document.body.classList.contains('strip'))).toBe(true);
    await page.setViewportSize({ width: 960, height: 120 });
    await eventually(() => page.locator('.strip-main').innerText()).toBe('The strip shows this line');
    expect(await page.locator('.strip-next').innerText()).toBe('And this one after');
    expect(await page.locator('.strip-word').evaluateAll((words) => words.map((word) => word.className))).toEqual([
      'strip-word sung',
      'strip-word sung',
      'strip-word now',
      'strip-word coming',
      'strip-word coming',
    ]);
    expect(await page.locator('#app').isVisible()).toBe(false);
    await page.screenshot({ path: `${SHOTS}strip-960x120.png` });

    await page.keyboard.press('Escape');
    await eventually(() => page.evaluate(() => document.body.classList.contains('strip'))).toBe(false);
    expect(await stripCalls(page)).toEqual(['enter_strip', 'strip_place', 'leave_strip']);
    await page.setViewportSize({ width: 1200, height: 800 });
    expect(await page.locator('#app').isVisible()).toBe(true);
    await page.close();
  });

  test('the stage’s button opens it; with nothing followed it shows the idle title', async () => {
    const page = await open({ sessions: [] });
    await page.locator('#lyric-strip').click();
    await eventually(() => page.locator('.strip-main').innerText()).toBe('Play something you love');
    await page.locator('#strip-leave').click();
    await eventually(() => page.evaluate(() => document.body.classList.contains('strip'))).toBe(false);
    await page.close();
  });

  test('the desktop is told the sung line when it changes, not on every frame', async () => {
    const page = await open({
      sessions: [{ ...river, playing: true, position: 19.6 }],
      localLyrics: { origin: 'sidecar', name: 'river.lrc', format: 'lrc', text: LYRICS },
    });
    const reported = () =>
      page.evaluate(() =>
        window.fakeHost.calls
          .filter((call) => call.startsWith('lyrics_state '))
          .map((call) => (JSON.parse(call.slice('lyrics_state '.length)) as { currentLine: string }).currentLine),
      );
    await eventually(async () => (await reported()).includes('The strip shows this line')).toBe(true);
    await page.waitForTimeout(1000);
    const lines = await reported();
    // Each line once per change of what is told, however many frames and polls ran.
    expect(lines.filter((line) => line === 'The strip shows this line').length).toBe(1);
    expect(lines.length).toBeLessThan(6);
    await page.close();
  });
});
