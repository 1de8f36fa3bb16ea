import type { Browser, Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { PAGE_ORIGIN, servePage } from '../testing/built-page';
import { usePageSuite } from '../testing/page-suite';
import { installFakeHost, type FakeHostState, type FakeMarker, type FakeSession } from '../testing/fake-host';

const suite = usePageSuite();

function session(id: string, title: string, playing: boolean, position = 30): FakeSession {
  return { id, title, artist: `${title} artist`, album: '', playing, position, duration: 200, rate: 1 };
}

async function open(host: Partial<FakeHostState> | null, marker: FakeMarker = {}): Promise<Page> {
  const page = await suite.browser.newPage({ viewport: { width: 1200, height: 800 } });
  if (host !== null) await installFakeHost(page, host, marker);
  await servePage(page, suite.folder);
  await page.goto(`${PAGE_ORIGIN}/`);
  return page;
}

/** The machine may be busy: give each awaited state a generous while. */
const eventually = <T>(read: () => Promise<T>) => expect.poll(read, { timeout: 15_000 });

const text = (page: Page, selector: string): Promise<string> => page.locator(selector).innerText();

async function setHost(page: Page, change: Partial<FakeHostState>): Promise<void> {
  await page.evaluate((next) => Object.assign(window.fakeHost, next), change);
}

async function calls(page: Page): Promise<string[]> {
  return page.evaluate(() => window.fakeHost.calls.map((call) => call.split(' ')[0] ?? ''));
}

describe('the shell in a browser with a simulated host', () => {
  test('with no media session the window shows the idle screen', async () => {
    const page = await open({ sessions: [] });
    await eventually(() => text(page, '#bridge-status')).toBe('Windows media bridge connected \u00b7 0 player(s) found.');
    expect(await text(page, '#track-title')).toBe('Play something you love');
    expect(await text(page, '#track-artist')).toBe('Open Spotify or your music browser');
    expect(await text(page, '#source-label')).toBe('AUTO DETECT');
    expect(await text(page, '#sync-label')).toBe('WAITING FOR MUSIC');
    expect(await text(page, '#elapsed')).toBe('0:00');
    expect(await text(page, '#duration')).toBe('0:00');
    expect(await page.locator('#progress').evaluate((bar: HTMLProgressElement) => bar.value)).toBe(0);
    for (const id of ['#previous', '#toggle', '#next']) expect(await page.locator(id).isDisabled()).toBe(true);
    expect(await text(page, '#status')).toBe(
      'Start music in Spotify or a browser. Mirl follows Windows media playback automatically.',
    );
    expect(await page.title()).toBe('Mirl · music in motion');
    expect(await text(page, '.sidebar-bottom')).toBe('Mirl for Windows');
    await page.close();
  });

  // The stage's module and its WebGL renderer, ready before the first frame, held that frame back.
  test('the stage starts loading only once the first frame has run', async () => {
    const page = await suite.browser.newPage({ viewport: { width: 1200, height: 800 } });
    // Asked before the page's own scripts run, so this callback runs in the page's first frame.
    await page.addInitScript(() => {
      requestAnimationFrame(() => document.documentElement.setAttribute('data-first-frame', String(performance.now())));
    });
    await installFakeHost(page, { sessions: [] });
    await servePage(page, suite.folder);
    await page.goto(`${PAGE_ORIGIN}/`);
    const stageRequestedAt = () =>
      page.evaluate(() => performance.getEntriesByType('resource').find((entry) => entry.name.includes('/lyric-stage-'))?.startTime);
    await eventually(stageRequestedAt).toBeDefined();
    const firstFrameAt = Number(await page.locator('html').getAttribute('data-first-frame'));
    expect(firstFrameAt).toBeGreaterThan(0);
    expect(await stageRequestedAt()).toBeGreaterThanOrEqual(firstFrameAt);
    await page.close();
  });

  test('a playing session is followed with its texts, a running clock and progress', async () => {
    const page = await open({ sessions: [{ ...session('spotify', 'Song', true, 61), artist: '' }] });
    await eventually(() => text(page, '#track-title')).toBe('Song');
    expect(await text(page, '#track-artist')).toBe('spotify');
    expect(await text(page, '#source-label')).toBe('SPOTIFY');
    expect(await text(page, '#toggle')).toBe('\u2161');
    expect(await text(page, '#duration')).toBe('3:20');
    expect(await page.locator('#stage').getAttribute('data-playing')).toBe('true');
    await eventually(() => text(page, '#elapsed')).not.toBe('1:01');
    const progress = await page.locator('#progress').evaluate((bar: HTMLProgressElement) => bar.value);
    // Written once it has moved a thousandth of the bar, so it may trail the clock by less than that.
    expect(progress).toBeGreaterThan(61 / 200 - 0.001);
    expect(progress).toBeLessThan(70 / 200);
    expect(await page.locator('#toggle').isDisabled()).toBe(false);
    await page.close();
  });

  test('a paused track stops asking for frames until a poll moves it, the stage resizes or it plays', async () => {
    const page = await suite.browser.newPage({ viewport: { width: 1200, height: 800 } });
    await installFakeHost(page, { sessions: [session('vlc', 'Song', false, 30)] });
    await page.addInitScript(() => {
      const request = window.requestAnimationFrame.bind(window);
      const counted = window as unknown as { frameRequests: number[] };
      counted.frameRequests = [];
      window.requestAnimationFrame = (callback) => {
        counted.frameRequests.push(performance.now());
        return request(callback);
      };
    });
    await servePage(page, suite.folder);
    await page.goto(`${PAGE_ORIGIN}/`);
    const requests = () => page.evaluate(() => (window as unknown as { frameRequests: number[] }).frameRequests);
    const now = () => page.evaluate(() => performance.now());
    /** The most frame requests made since `since` within any quarter of a second. */
    const busiestQuarter = async (since: number): Promise<number> => {
      const times = (await requests()).filter((time) => time >= since);
      return Math.max(0, ...times.map((time) => times.filter((other) => other >= time && other < time + 250).length));
    };
    await eventually(() => text(page, '#elapsed')).toBe('0:30');
    // A running loop asks for about 60 frames a second; resting, each poll (two a second) asks for one.
    const framesInASecond = async (): Promise<number> => {
      const since = await now();
      await page.waitForTimeout(1000);
      return (await requests()).filter((time) => time >= since).length;
    };
    await eventually(framesInASecond).toBeLessThanOrEqual(3);

    await setHost(page, { sessions: [session('vlc', 'Song', false, 95)] });
    await eventually(() => text(page, '#elapsed')).toBe('1:35');
    await eventually(framesInASecond).toBeLessThanOrEqual(3);
    // A new size changes nothing a frame reads, but the renderers redraw for it on their next frames.
    const resizedAt = await now();
    await page.evaluate(() => document.querySelector<HTMLElement>('#stage')?.style.setProperty('min-height', '600px'));
    await eventually(() => busiestQuarter(resizedAt)).toBeGreaterThanOrEqual(5);

    await setHost(page, { sessions: [session('vlc', 'Song', true, 95)] });
    await eventually(() => text(page, '#toggle')).toBe('\u2161');
    // Every frame asks for the next: as many as the browser draws, far more than the polls' two.
    // A busy machine can starve one second of frames, so any second of the next few will do.
    await eventually(framesInASecond).toBeGreaterThanOrEqual(6);
    await page.close();
  });

  test('a second session that starts playing takes over', async () => {
    const page = await open({ sessions: [session('vlc', 'First', true), session('mpv', 'Second', false)] });
    await eventually(() => text(page, '#track-title')).toBe('First');
    await setHost(page, { sessions: [session('vlc', 'First', true), session('mpv', 'Second', true)] });
    await eventually(() => text(page, '#track-title')).toBe('Second');
    expect(await text(page, '#source-label')).toBe('MPV');
    const options = await page.locator('#sources option').allInnerTexts();
    expect(options).toEqual(['Automatic detection', 'VLC', 'mpv']);
    await page.close();
  });

  test('a chosen player that closes stays selected as "(disconnected)" and is followed again when it returns', async () => {
    const first = session('vlc', 'First', true);
    const second = session('chromium.instance10035', 'Second', false);
    const page = await open({ sessions: [first, second] });
    await eventually(() => page.locator('#sources option').count()).toBe(3);
    await page.click('#nav-connections');
    await page.selectOption('#sources', 'chromium.instance10035');
    expect(await text(page, '#track-title')).toBe('Second');
    expect(await text(page, '#source-label')).toBe('CHROMIUM');
    await setHost(page, { sessions: [first] });
    await eventually(() => text(page, '#track-title')).toBe('Play something you love');
    expect(await page.locator('#sources').inputValue()).toBe('chromium.instance10035');
    expect(await page.locator('#sources option:checked').innerText()).toBe('Chromium (disconnected)');
    await setHost(page, { sessions: [first, second] });
    await eventually(() => text(page, '#track-title')).toBe('Second');
    await page.close();
  });

  test('a declined transport command shows its text and polls at once', async () => {
    const page = await open({ sessions: [session('vlc', 'Song', true)], controlAnswer: false });
    await eventually(() => text(page, '#track-title')).toBe('Song');
    await page.evaluate(() => (window.fakeHost.calls = []));
    await page.click('#next');
    await eventually(() => text(page, '#status')).toBe('This player declined the media command.');
    const made = await calls(page);
    const control = made.indexOf('media_control');
    expect(made[control + 1]).toBe('media_sessions');
    expect(await page.evaluate(() => window.fakeHost.calls.find((call) => call.startsWith('media_control')))).toBe(
      'media_control {"id":"vlc","action":"next"}',
    );
    await page.close();
  });

  test('a failing media bridge keeps the position running and says so', async () => {
    const page = await open({ sessions: [session('vlc', 'Song', true, 100)] });
    await eventually(() => text(page, '#track-title')).toBe('Song');
    // The track's lookup fails here (the page reaches no service) and says so on the status line;
    // let it end first, or on a slow machine its message lands after the bridge's.
    await eventually(() => text(page, '#status')).toContain('Provider request failed');
    await setHost(page, { sessionsError: 'The bus went away (0x00000001)' });
    await eventually(() => text(page, '#bridge-status')).toBe(
      'Bridge error: The bus went away (0x00000001)',
    );
    expect(await text(page, '#status')).toBe('Windows media bridge: The bus went away (0x00000001)');
    expect(await text(page, '#track-title')).toBe('Song');
    const stalled = await text(page, '#elapsed');
    await eventually(() => text(page, '#elapsed')).not.toBe(stalled);
    await page.close();
  });

  test('fullscreen and Escape go through the window inside the app', async () => {
    const page = await open({ sessions: [] });
    await page.click('#fullscreen');
    await eventually(() => page.evaluate(() => document.body.classList.contains('immersive'))).toBe(true);
    expect(await page.evaluate(() => window.fakeHost.fullscreen)).toBe(true);
    await page.keyboard.press('Escape');
    await eventually(() => page.evaluate(() => document.body.classList.contains('immersive'))).toBe(false);
    expect(await page.evaluate(() => window.fakeHost.fullscreen)).toBe(false);
    await page.click('#nav-connections');
    await page.check('#pin');
    expect(await page.evaluate(() => window.fakeHost.above)).toBe(true);
    await page.close();
  });
});

describe("what the host's marker says", () => {
  const notice = "The page runs without WebKit's sandbox: bubblewrap cannot make its namespaces here.";

  test('the notice stands at the end of the status line whatever the page says there', async () => {
    const page = await open({ sessions: [], controlAnswer: false }, { notice });
    await eventually(() => text(page, '#bridge-status')).toContain('0 player(s) found.');
    expect(await text(page, '#status')).toBe(
      `Start music in Spotify or a browser. Mirl follows Windows media playback automatically. ${notice}`,
    );
    await setHost(page, { sessionsError: 'The bus went away' });
    await eventually(() => text(page, '#status')).toBe(`Windows media bridge: The bus went away ${notice}`);
    await setHost(page, { sessionsError: null, sessions: [session('vlc', 'Song', true)] });
    await eventually(() => text(page, '#track-title')).toBe('Song');
    await page.click('#next');
    await eventually(() => text(page, '#status')).toBe(`This player declined the media command. ${notice}`);
    await page.close();
  });

  test('on Linux the texts name Linux', async () => {
    const page = await open({ sessions: [session('vlc', 'Song', false)] }, { platform: 'Linux' });
    await eventually(() => text(page, '#bridge-status')).toBe('Linux media bridge connected \u00b7 1 player(s) found.');
    expect(await text(page, '.sidebar-bottom')).toBe('Mirl for Linux');
    await setHost(page, { sessions: [] });
    await eventually(() => text(page, '#status')).toBe(
      'Start music in Spotify or a browser. Mirl follows Linux media playback automatically.',
    );
    await setHost(page, { sessionsError: 'The bus went away' });
    await eventually(() => text(page, '#status')).toBe('Linux media bridge: The bus went away');
    await page.close();
  });
});

describe('the page as a browser preview', () => {
  test('pages switch, always on top is refused and fullscreen uses the document', async () => {
    const page = await open(null);
    await eventually(() => text(page, '#bridge-status')).toContain('Browser preview');
    await page.click('#nav-connections');
    expect(await text(page, '#page-title')).toBe('Settings');
    expect(await page.locator('#room').isHidden()).toBe(true);
    expect(await page.locator('#fullscreen').isHidden()).toBe(true);
    expect(await page.locator('#nav-connections').getAttribute('aria-current')).toBe('page');
    expect(await page.locator('#nav-stage').getAttribute('aria-current')).toBe('false');
    await page.click('#pin');
    expect(await page.locator('#pin').isChecked()).toBe(false);
    expect(await text(page, '#status')).toBe('Always on top is available in the Windows app.');
    await page.click('a.brand');
    expect(await text(page, '#page-title')).toBe('Listening room');
    expect(page.url()).toBe(`${PAGE_ORIGIN}/`);
    await page.click('#fullscreen');
    await eventually(() => page.evaluate(() => document.body.classList.contains('immersive'))).toBe(true);
    await page.evaluate(() => document.exitFullscreen());
    await eventually(() => page.evaluate(() => document.body.classList.contains('immersive'))).toBe(false);
    await page.close();
  });
});

describe('seeking by lyric and per-track offsets', () => {
  const lrc = ['[00:10.00]First line', '[00:20.00]Second line', '[00:30.00]Third line', '[00:40.00]Fourth line'].join('\n');

  // Without its stage module the page draws with the lyric view alone, whose lines take the clicks.
  async function withLyrics(host: Partial<FakeHostState>): Promise<Page> {
    const page = await suite.browser.newPage({ viewport: { width: 1200, height: 800 } });
    await installFakeHost(page, host);
    await servePage(page, suite.folder);
    await page.route('**/assets/lyric-stage-*.js', (route) => route.abort());
    await page.goto(`${PAGE_ORIGIN}/`);
    await eventually(() => page.locator('#stage').getAttribute('data-rendering')).toBe('fallback');
    await eventually(() => text(page, '#track-title')).toBe('Song');
    await page.setInputFiles('#lrc', { name: 'song.lrc', mimeType: 'text/plain', buffer: Buffer.from(lrc) });
    await eventually(() => text(page, '#sync-label')).toBe('IMPORTED · LINE SYNC');
    return page;
  }

  test('a click on a line moves the player to its time and makes it current', async () => {
    const page = await withLyrics({ sessions: [{ ...session('vlc', 'Song', false, 5), artist: 'Artist' }] });
    await page.evaluate(() => (window.fakeHost.calls = []));
    await page.locator('.lyric', { hasText: 'Third line' }).click();
    await eventually(() => page.evaluate(() => window.fakeHost.calls.find((call) => call.startsWith('media_seek')))).toBe(
      'media_seek {"id":"vlc","position":30}',
    );
    await eventually(() => text(page, '#elapsed')).toBe('0:30');
    await eventually(() => page.locator('.lyric.current').innerText()).toBe('Third line');
    await page.close();
  });

  test('Enter on a focused line seeks too; a declined seek says so', async () => {
    const page = await withLyrics({ sessions: [session('vlc', 'Song', false, 5)], controlAnswer: false });
    await page.locator('.lyric', { hasText: 'Second line' }).focus();
    await page.keyboard.press('Enter');
    await eventually(() => text(page, '#status')).toBe('This player declined the media command.');
    await page.close();
  });

  test('"]" three times shows +0.3 s, shifts the lyrics, and the offset comes back after a restart', async () => {
    const page = await withLyrics({ sessions: [session('vlc', 'Song', false, 19.8)] });
    await eventually(() => page.locator('.lyric.current').innerText()).toBe('First line');
    expect(await page.locator('#lyric-offset').isHidden()).toBe(true);
    for (let i = 0; i < 3; i += 1) await page.keyboard.press(']');
    expect(await text(page, '#lyric-offset')).toBe('+0.3 s');
    await eventually(() => page.locator('.lyric.current').innerText()).toBe('Second line');
    expect(await text(page, '#elapsed')).toBe('0:19');
    await page.reload();
    await eventually(() => text(page, '#lyric-offset')).toBe('+0.3 s');
    await page.click('#offset-earlier');
    expect(await text(page, '#lyric-offset')).toBe('+0.2 s');
    await page.keyboard.press('\\');
    expect(await page.locator('#lyric-offset').isHidden()).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem('mirl-lyric-offsets'))).toBe('{}');
    await page.close();
  });

  test('a click on the word the GPU stage draws in the middle moves the player to that word', async () => {
    const page = await open({ sessions: [session('vlc', 'Song', false, 21.3)] });
    await eventually(() => text(page, '#track-title')).toBe('Song');
    const words = '[00:20.00]<00:20.00>Hold <00:21.00>steady <00:22.00>now\n[00:24.00]<00:24.00>Another <00:25.00>line';
    await page.setInputFiles('#lrc', { name: 'words.lrc', mimeType: 'text/plain', buffer: Buffer.from(words) });
    await eventually(() => page.evaluate(() => document.querySelector('#stage')!.classList.contains('gpu-lyrics'))).toBe(true);
    await page.evaluate(() => (window.fakeHost.calls = []));
    const box = (await page.locator('.lyric-canvas').boundingBox())!;
    await page.mouse.click(box.x + box.width / 2, box.y + box.height * 0.52);
    await eventually(() => page.evaluate(() => window.fakeHost.calls.find((call) => call.startsWith('media_seek')))).toBe(
      'media_seek {"id":"vlc","position":21}',
    );
    await page.mouse.click(box.x + 4, box.y + 4);
    expect(await page.evaluate(() => window.fakeHost.calls.filter((call) => call.startsWith('media_seek')))).toHaveLength(1);
    await page.close();
  });
});
