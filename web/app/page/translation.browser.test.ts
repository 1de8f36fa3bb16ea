import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { PAGE_ORIGIN, servePage } from '../../testing/built-page';
import { usePageSuite } from '../../testing/page-suite';
import { installFakeHost } from '../../testing/fake-host';

const SHOTS = fileURLToPath(new URL('../../../out/look/', import.meta.url));

// Word-timed lines, each with its translation and romanisation as the public TTML files carry them.
const TTML = `<tt xmlns="http://www.w3.org/ns/ttml" xmlns:ttm="http://www.w3.org/ns/ttml#metadata" xml:lang="el">
<body dur="60s"><div>
<p begin="10s" end="20s"><span begin="10s" end="12s">Νύχτα </span><span begin="12s" end="15s">χωρίς </span><span begin="15s" end="18s">τέλος</span>
<span ttm:role="x-translation" xml:lang="en">Endless night</span><span ttm:role="x-roman">Nýchta chorís télos</span></p>
<p begin="20s" end="30s"><span begin="20s" end="25s">Φως</span><span ttm:role="x-translation" xml:lang="en">Light</span></p>
</div></body></tt>`;

const suite = usePageSuite(SHOTS);

const eventually = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });

async function open(page: Page): Promise<void> {
  await servePage(page, suite.folder);
  // The lyric view is what this case looks at: without the stage's module it is what shows.
  await page.route('**/lyric-stage-*', (route) => route.abort());
  await page.goto(`${PAGE_ORIGIN}/`);
  await eventually(() => page.locator('#sync-label').innerText()).toBe('LOCAL FILE · WORD TIMINGS');
}

const subtitles = (page: Page): Promise<string[]> =>
  page.locator('.lyric.current .lyric-sub').evaluateAll((subs) => subs.map((sub) => sub.textContent ?? ''));

describe('translations under the sung line', () => {
  test('show under the current line as the setting says, at once and after a reload', async () => {
    const context = await suite.browser.newContext({ viewport: { width: 1200, height: 800 } });
    const page = await context.newPage();
    await installFakeHost(page, {
      sessions: [{ id: 'demo', title: 'Nychta', artist: 'The Demo Band', album: '', playing: false, position: 13, duration: 60, rate: 1 }],
      localLyrics: { origin: 'sidecar', name: 'nychta.ttml', format: 'ttml', text: TTML },
    });
    await open(page);
    expect(await page.locator('#translation-mode').inputValue()).toBe('translation');
    await eventually(() => subtitles(page)).toEqual(['Endless night']);
    // The picture is for people to look at: once the lines have faded in.
    await page.waitForTimeout(1500);
    await page.screenshot({ path: `${SHOTS}translation-1200.png` });

    const lookups = () => page.evaluate(() => window.fakeHost.calls.filter((call) => call.startsWith('local_lyrics')).length);
    const asked = await lookups();
    for (const [mode, shown] of [
      ['both', ['Nýchta chorís télos', 'Endless night']],
      ['romanisation', ['Nýchta chorís télos']],
      ['off', []],
    ] as const) {
      await page.locator('#nav-connections').click();
      await page.locator('#translation-mode').selectOption(mode);
      await page.locator('#nav-stage').click();
      await eventually(() => subtitles(page)).toEqual(shown);
    }
    expect(await lookups()).toBe(asked);

    await page.unrouteAll();
    await open(page);
    expect(await page.locator('#translation-mode').inputValue()).toBe('off');
    expect(await subtitles(page)).toEqual([]);
    await context.close();
  });
});
