import type { Page } from 'playwright-core';
import type { LocalLyrics } from '../app/host-bridge';
import type { MediaSession } from '../app/session/media-session';

/** One session record as `media_sessions` answers it. */
export type FakeSession = MediaSession;

/** What the simulated host answers; tests change it through `page.evaluate`. */
export interface FakeHostState {
  sessions: FakeSession[];
  /** When set, `media_sessions` fails with this text. */
  sessionsError: string | null;
  /** The answer of `media_control` and `media_seek`. */
  controlAnswer: boolean;
  artwork: string | null;
  fullscreen: boolean;
  above: boolean;
  catalogAnswer: { status: number; body: string };
  /** What `local_lyrics` answers for every session. */
  localLyrics: LocalLyrics | null;
  /** When set, `local_lyrics` fails with this text. */
  localLyricsError: string | null;
  /** The lyric strip's place while the window is one; null otherwise. */
  strip: { x: number; y: number; width: number; height: number } | null;
  /** Whether the strip is see-through, as on a screen with a compositor. */
  stripTransparent: boolean;
  /** Every call in order, as "command args-json". */
  calls: string[];
}

/** What the host's marker says beside its commands; left out, as a host that says nothing. */
export interface FakeMarker {
  notice?: string;
  platform?: string;
}

declare global {
  interface Window {
    fakeHost: FakeHostState;
  }
}

/**
 * Stands in for the desktop app's injected `window.mirlHost`: it answers the
 * commands from `window.fakeHost` and records every call, so a test in an
 * ordinary browser sees the page exactly as the app's window would run it.
 */
export async function installFakeHost(
  page: Page,
  initial: Partial<FakeHostState> = {},
  marker: FakeMarker = {},
): Promise<void> {
  await page.addInitScript(({ start, said }: { start: Partial<FakeHostState>; said: FakeMarker }) => {
    const state: FakeHostState = {
      sessions: [],
      sessionsError: null,
      controlAnswer: true,
      artwork: null,
      fullscreen: false,
      above: false,
      catalogAnswer: { status: 404, body: '' },
      localLyrics: null,
      localLyricsError: null,
      strip: null,
      stripTransparent: false,
      calls: [],
      ...start,
    };
    window.fakeHost = state;
    // A player's reported position runs on while it plays, as a real player's does: from the
    // position a test last gave a session, at the session's rate. (Reporting the given figure
    // at every poll held the page's clock at it, since each poll re-anchors the estimate.)
    const runs = new WeakMap<FakeSession, { given: number; from: number; at: number; playing: boolean; rate: number }>();
    const positionNow = (session: FakeSession): number => {
      const now = performance.now();
      let run = runs.get(session);
      if (run === undefined || run.given !== session.position) {
        run = { given: session.position, from: session.position, at: now, playing: session.playing, rate: session.rate };
        runs.set(session, run);
      }
      const moved = run.playing ? ((now - run.at) / 1000) * run.rate : 0;
      const position = session.duration > 0 ? Math.min(session.duration, run.from + moved) : run.from + moved;
      if (run.playing !== session.playing || run.rate !== session.rate) {
        Object.assign(run, { from: position, at: now, playing: session.playing, rate: session.rate });
      }
      return position;
    };
    const answer = (command: string, args: Record<string, unknown>): unknown => {
      switch (command) {
        case 'media_sessions':
          if (state.sessionsError !== null) throw state.sessionsError;
          return state.sessions.map((session) => ({ ...session, position: positionNow(session) }));
        case 'media_control':
          return state.controlAnswer;
        case 'media_seek': {
          // A player that accepts moves, and reports its new position at the next poll.
          const moved = state.sessions.find((session) => session.id === args['id']);
          if (state.controlAnswer && moved !== undefined && typeof args['position'] === 'number') {
            moved.position = args['position'];
          }
          return state.controlAnswer;
        }
        case 'media_artwork':
          return state.artwork;
        case 'lyric_catalog':
          return state.catalogAnswer;
        case 'local_lyrics':
          if (state.localLyricsError !== null) throw state.localLyricsError;
          return state.localLyrics;
        case 'is_fullscreen':
          return state.fullscreen;
        case 'set_fullscreen':
          state.fullscreen = args['value'] === true;
          return null;
        case 'set_always_on_top':
          state.above = args['value'] === true;
          return null;
        case 'lyrics_state':
          return true;
        case 'enter_strip': {
          const stored = args['place'] as FakeHostState['strip'];
          state.strip = stored ?? { x: 320, y: 832, width: 960, height: 120 };
          return { ...state.strip, transparent: state.stripTransparent };
        }
        case 'strip_place':
          return state.strip;
        case 'leave_strip':
          state.strip = null;
          return null;
        case 'strip_move':
        case 'strip_resize':
          return null;
        default:
          throw `Command ${command} not found`;
      }
    };
    const invoke = (command: string, args: Record<string, unknown> = {}): Promise<unknown> => {
      state.calls.push(`${command} ${JSON.stringify(args)}`);
      try {
        return Promise.resolve(answer(command, args));
      } catch (error) {
        return Promise.reject(error);
      }
    };
    Object.defineProperty(window, 'mirlHost', {
      value: Object.freeze({ shell: 'fake', invoke, services: {}, ...said }),
      enumerable: true,
    });
  }, { start: initial, said: marker });
}
