import { beforeEach, describe, expect, test, vi } from 'vitest';
import type { HostBridge } from './host-bridge';
import type { MediaSession } from './session/media-session';
import { Shell } from './shell';

// An empty artist ends each lookup before it asks any service.
function session(id: string, title: string, playing = true): MediaSession {
  return { id, title, artist: '', album: '', playing, position: 5, duration: 100, rate: 1 };
}

interface Started {
  shell: Shell;
  lookups: string[];
  answer: (sessions: MediaSession[]) => void;
}

/** A shell on this document whose frames, timers and stage never run: every poll is the test's. */
function startShell(): Started {
  document.body.innerHTML = '<div id="app"></div>';
  let sessions: MediaSession[] = [];
  const host: HostBridge = {
    invoke: (command) => Promise.resolve(command === 'media_sessions' ? sessions.map((each) => ({ ...each })) : null),
  };
  const quiet = {
    performance: window.performance,
    requestAnimationFrame: () => 0,
    setTimeout: () => 0,
    addEventListener: () => undefined,
  } as unknown as Window;
  const shell = new Shell({
    document,
    window: quiet,
    host,
    storage: window.localStorage,
    loadStage: () => new Promise(() => undefined),
  });
  const lookups: string[] = [];
  const lookUp = shell.lookup.lookUpLyrics.bind(shell.lookup);
  vi.spyOn(shell.lookup, 'lookUpLyrics').mockImplementation((track) => {
    lookups.push(`${track.id} ${track.title}`);
    return lookUp(track);
  });
  shell.start();
  return { shell, lookups, answer: (next) => (sessions = next) };
}

beforeEach(() => window.localStorage.clear());

describe('looking a track up', () => {
  test('happens once per track while polls bring it again, and again for each new track', async () => {
    const { shell, lookups, answer } = startShell();
    answer([session('vlc', 'One')]);
    await shell.pollSessions();
    await shell.pollSessions();
    answer([session('vlc', 'Two')]);
    await shell.pollSessions();
    await shell.pollSessions();
    expect(lookups).toEqual(['vlc One', 'vlc Two']);
    expect(shell.state.trackKey).not.toBe('');
  });

  test('happens afresh when the user picks the player already followed, though its track is the same', async () => {
    const { shell, lookups, answer } = startShell();
    answer([session('vlc', 'One'), session('mpv', 'Other', false)]);
    await shell.pollSessions();
    shell.elements.sources.value = 'vlc';
    shell.elements.sources.dispatchEvent(new Event('change'));
    await shell.pollSessions();
    expect(lookups).toEqual(['vlc One', 'vlc One']);
  });

  test('happens afresh when a player comes back after nothing was followed', async () => {
    const { shell, lookups, answer } = startShell();
    answer([session('vlc', 'One')]);
    await shell.pollSessions();
    answer([]);
    await shell.pollSessions();
    expect(shell.state.trackKey).toBe('');
    answer([session('vlc', 'One')]);
    await shell.pollSessions();
    expect(lookups).toEqual(['vlc One', 'vlc One']);
  });

  test('is asked for by name: lookUpAgain repeats the followed track, and does nothing while idle', async () => {
    const { shell, lookups, answer } = startShell();
    shell.lookUpAgain();
    expect(lookups).toEqual([]);
    answer([session('vlc', 'One')]);
    await shell.pollSessions();
    shell.lookUpAgain();
    expect(lookups).toEqual(['vlc One', 'vlc One']);
  });
});

describe('starting', () => {
  test('asks for the sessions and the stage only once the first frame is painted', async () => {
    document.body.innerHTML = '<div id="app"></div>';
    const calls: string[] = [];
    const host: HostBridge = {
      invoke: (command) => {
        calls.push(command);
        return Promise.resolve(command === 'media_sessions' ? [] : null);
      },
    };
    const frames: FrameRequestCallback[] = [];
    const timers: { run: () => void; delay: number }[] = [];
    const clock = {
      performance: window.performance,
      requestAnimationFrame: (run: FrameRequestCallback) => frames.push(run),
      setTimeout: (run: () => void, delay = 0) => timers.push({ run, delay }),
      addEventListener: () => undefined,
    } as unknown as Window;
    let stageLoads = 0;
    const shell = new Shell({
      document,
      window: clock,
      host,
      storage: window.localStorage,
      loadStage: () => {
        stageLoads += 1;
        return new Promise(() => undefined);
      },
    });
    shell.start();
    await Promise.resolve();
    expect(calls).not.toContain('media_sessions');
    // The frame is painted after its callbacks; what waits for the paint runs in a timer after it.
    for (const run of frames.splice(0)) run(0);
    await Promise.resolve();
    expect(calls).not.toContain('media_sessions');
    expect(stageLoads).toBe(0);
    for (const { run } of timers.filter((timer) => timer.delay === 0)) run();
    await Promise.resolve();
    expect(calls.filter((command) => command === 'media_sessions')).toHaveLength(1);
    expect(stageLoads).toBe(1);
  });
});
