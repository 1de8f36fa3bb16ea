import { beforeEach, describe, expect, test } from 'vitest';
import { offsetKey } from '../../lyrics/track-identity';
import type { HostBridge } from '../host-bridge';
import { buildPage } from '../page/markup';
import { findPageElements } from '../page/page-elements';
import { initialPageState } from '../page-state';
import type { MediaSession } from '../session/media-session';
import { LyricOffsets, OFFSETS_KEY } from './lyric-offsets';
import { TimingTools } from './timing-tools';

const SONG: MediaSession = {
  id: 'vlc',
  title: 'Song',
  artist: 'Artist',
  album: 'Album',
  playing: true,
  position: 0,
  duration: 200,
  rate: 1,
};

/** Timing tools over the real page markup, a host that records its calls, and stored offsets. */
function tools(storedOffset: number) {
  document.body.innerHTML = '<div id="app"></div>';
  buildPage(document.querySelector<HTMLElement>('#app')!);
  localStorage.setItem(OFFSETS_KEY, JSON.stringify({ [offsetKey(SONG)]: storedOffset }));
  const state = initialPageState(0);
  state.followedId = SONG.id;
  state.current = { ...SONG };
  const calls: { command: string; args: Record<string, unknown> | undefined }[] = [];
  const host: HostBridge = {
    invoke: (command, args) => {
      calls.push({ command, args });
      return Promise.resolve(true);
    },
  };
  const elements = findPageElements(document);
  const timing = new TimingTools(
    {
      state,
      elements,
      host,
      showStatus: () => undefined,
      pollSessions: () => Promise.resolve(),
      now: () => 0,
      lineAt: () => undefined,
      stageTimeAt: () => undefined,
    },
    new LyricOffsets(localStorage),
  );
  timing.refresh();
  return { timing, calls, elements };
}

beforeEach(() => localStorage.clear());

describe('a stored offset far out of range', () => {
  test.each([
    { stored: -1e308, shown: '-600.0 s', position: 610 },
    { stored: 1e308, shown: '+600.0 s', position: 0 },
  ])('$stored shows "$shown", and a lyric at 10 s seeks to $position s', async ({ stored, shown, position }) => {
    const { timing, calls, elements } = tools(stored);
    expect(elements.lyricOffset.textContent).toBe(shown);
    await timing.seekToLyric(10);
    expect(calls).toEqual([{ command: 'media_seek', args: { id: 'vlc', position } }]);
    expect(JSON.stringify(calls[0]?.args)).toBe(`{"id":"vlc","position":${position}}`);
  });
});
