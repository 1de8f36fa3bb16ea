import { describe, expect, test } from 'vitest';
import type { MediaSession } from './media-session';
import { chooseSession } from './session-choice';

function session(id: string, playing: boolean, title = `${id} song`): MediaSession {
  return { id, title, artist: 'Artist', album: '', playing, position: 0, duration: 200, rate: 1 };
}

const A = (playing: boolean, title?: string): MediaSession => session('a', playing, title);
const B = (playing: boolean, title?: string): MediaSession => session('b', playing, title);
const spotify = (playing: boolean): MediaSession => session('Spotify.exe', playing);

describe('chooseSession', () => {
  test.each([
    { name: 'nothing at all', sessions: [], followed: '', previous: [], want: undefined },
    { name: 'B starts while A keeps playing', sessions: [A(true), B(true)], followed: 'a', previous: [A(true), B(false)], want: 'b' },
    { name: 'B newly listed and playing', sessions: [A(true), B(true)], followed: 'a', previous: [A(true)], want: 'b' },
    { name: 'both start, Spotify wins', sessions: [A(true), spotify(true)], followed: '', previous: [], want: 'Spotify.exe' },
    { name: 'both start, host order without Spotify', sessions: [A(true), B(true)], followed: '', previous: [], want: 'a' },
    { name: 'both start, the followed one stays', sessions: [A(true), B(true)], followed: 'b', previous: [], want: 'b' },
    { name: 'both keep playing, followed stays', sessions: [A(true), B(true)], followed: 'b', previous: [A(true), B(true)], want: 'b' },
    { name: 'followed pauses, other paused too', sessions: [A(false), B(false)], followed: 'b', previous: [A(false), B(true)], want: 'b' },
    { name: 'followed pauses, other titled plays', sessions: [A(true), B(false)], followed: 'b', previous: [A(true), B(true)], want: 'a' },
    { name: 'untitled player is not chosen', sessions: [A(true, '  '), B(false)], followed: '', previous: [], want: 'b' },
    { name: 'untitled player kept while followed', sessions: [A(true, '')], followed: 'a', previous: [A(true, '')], want: 'a' },
    { name: 'paused Spotify before host order', sessions: [A(false), spotify(false)], followed: '', previous: [], want: 'Spotify.exe' },
    { name: 'only untitled sessions', sessions: [A(false, ''), B(true, ' ')], followed: '', previous: [], want: undefined },
    { name: 'a followed id that is gone', sessions: [A(false)], followed: 'b', previous: [], want: 'a' },
  ])('$name', ({ sessions, followed, previous, want }) => {
    expect(chooseSession(sessions, followed, previous)?.id).toBe(want);
  });
});
