import { describe, expect, test } from 'vitest';
import { offsetKey } from '../../lyrics/track-identity';
import { formatOffset, LyricOffsets, MAX_OFFSET, MAX_TRACKS, OFFSETS_KEY, roundOffset } from './lyric-offsets';

function memoryStorage(initial: string | null = null): Pick<Storage, 'getItem' | 'setItem'> & { value: string | null } {
  const store = {
    value: initial,
    getItem: (key: string) => (key === OFFSETS_KEY ? store.value : null),
    setItem: (key: string, value: string) => {
      if (key === OFFSETS_KEY) store.value = value;
    },
  };
  return store;
}

describe('lyric offsets', () => {
  test('three steps later read +0.3 s exactly, and come back from storage', () => {
    const storage = memoryStorage();
    const offsets = new LyricOffsets(storage);
    for (let i = 0; i < 3; i += 1) offsets.nudge('song', 1);
    expect(offsets.get('song')).toBe(0.3);
    expect(formatOffset(offsets.get('song'))).toBe('+0.3 s');
    expect(new LyricOffsets(storage).get('song')).toBe(0.3);
  });

  test.each([
    { name: 'absent', stored: null },
    { name: 'not JSON', stored: '{oops' },
    { name: 'an array', stored: '[1,2]' },
    { name: 'a number', stored: '4' },
    { name: 'null', stored: 'null' },
  ])('unreadable content ($name) counts as no offsets', ({ stored }) => {
    expect(new LyricOffsets(memoryStorage(stored)).get('song')).toBe(0);
  });

  test('values that are not finite numbers are ignored, the rest kept', () => {
    const offsets = new LyricOffsets(memoryStorage('{"a":"1","b":0.25,"c":null,"d":1e400}'));
    expect([offsets.get('a'), offsets.get('b'), offsets.get('c'), offsets.get('d')]).toEqual([0, 0.3, 0, 0]);
  });

  test('at most 500 tracks: the oldest go first, and a changed track becomes the newest', () => {
    const storage = memoryStorage();
    const offsets = new LyricOffsets(storage);
    for (let i = 0; i < MAX_TRACKS; i += 1) offsets.set(`t${i}`, 1);
    offsets.nudge('t0', 1);
    offsets.set('new', -0.5);
    const stored = JSON.parse(storage.value ?? '{}') as Record<string, number>;
    expect(Object.keys(stored)).toHaveLength(MAX_TRACKS);
    expect(stored['t1']).toBeUndefined();
    expect(stored['t0']).toBe(1.1);
    expect(stored['new']).toBe(-0.5);
  });

  test.each([
    { name: 'a huge later offset', stored: 1e308, read: 600, shown: '+600.0 s' },
    { name: 'a huge earlier offset', stored: -1e308, read: -600, shown: '-600.0 s' },
    { name: 'just inside the bound', stored: -599.96, read: -600, shown: '-600.0 s' },
    { name: 'an ordinary offset', stored: 12.34, read: 12.3, shown: '+12.3 s' },
  ])('$name read from storage stays within ten minutes', ({ stored, read, shown }) => {
    const offsets = new LyricOffsets(memoryStorage(JSON.stringify({ song: stored })));
    expect(offsets.get('song')).toBe(read);
    expect(formatOffset(offsets.get('song'))).toBe(shown);
  });

  test.each([
    { name: 'beyond the bound', seconds: 1e6, kept: MAX_OFFSET },
    { name: 'far beyond the bound the other way', seconds: -1e308, kept: -MAX_OFFSET },
    { name: 'not a number', seconds: Number.NaN, kept: undefined },
    { name: 'infinite', seconds: Number.NEGATIVE_INFINITY, kept: undefined },
  ])('an offset $name is written bounded, or not at all', ({ seconds, kept }) => {
    const storage = memoryStorage();
    const offsets = new LyricOffsets(storage);
    offsets.set('song', seconds);
    expect(offsets.get('song')).toBe(kept ?? 0);
    expect((JSON.parse(storage.value ?? '{}') as Record<string, unknown>)['song']).toBe(kept);
  });

  test('a step past the bound stays at the bound', () => {
    const offsets = new LyricOffsets(memoryStorage());
    offsets.set('song', MAX_OFFSET);
    expect(offsets.nudge('song', 1)).toBe(MAX_OFFSET);
    expect(offsets.nudge('song', -1)).toBe(599.9);
  });

  test('of 100,000 stored tracks only the newest 500 are read', () => {
    const stored = Object.fromEntries(Array.from({ length: 100_000 }, (_, i) => [`t${i}`, 1]));
    const storage = memoryStorage(JSON.stringify(stored));
    const offsets = new LyricOffsets(storage);
    expect([offsets.get('t0'), offsets.get('t99499'), offsets.get('t99500'), offsets.get('t99999')]).toEqual([0, 0, 1, 1]);
    offsets.set('new', 2);
    const written = JSON.parse(storage.value ?? '{}') as Record<string, number>;
    expect(Object.keys(written)).toHaveLength(MAX_TRACKS);
    expect(written['t99500']).toBeUndefined();
    expect(written['new']).toBe(2);
    // A hundred thousand entries take a while on a busy two-core machine: a limit for a hang only.
  }, 60_000);

  test('a reset removes the track from storage', () => {
    const storage = memoryStorage();
    const offsets = new LyricOffsets(storage);
    offsets.nudge('song', -2);
    offsets.set('song', 0);
    expect(storage.value).toBe('{}');
  });

  test.each([
    [0.1 + 0.2, 0.3],
    [-0.30000000000000004, -0.3],
    [-0.04, 0],
    [1.25, 1.3],
  ])('rounds %s to %s', (seconds, rounded) => {
    expect(roundOffset(seconds)).toBe(rounded);
  });

  test.each([
    [0, ''],
    [0.3, '+0.3 s'],
    [-1.2, '-1.2 s'],
    [2, '+2.0 s'],
  ])('%s s reads "%s"', (seconds, text) => {
    expect(formatOffset(seconds)).toBe(text);
  });

  test.each([
    { name: "today's form", stored: { '["Song","Artist","A"]': 1.5 } },
    { name: 'the form an older page stored, with the blanks the player sent', stored: { '["Song ","Artist"," A"]': 1.5 } },
  ])('an offset stored in $name is read, and kept in today\'s form by the next write', ({ stored }) => {
    const storage = memoryStorage(JSON.stringify(stored));
    const offsets = new LyricOffsets(storage);
    const key = offsetKey({ title: 'Song', artist: 'Artist', album: 'A' });
    expect(offsets.get(key)).toBe(1.5);
    offsets.set('other', 1);
    expect(JSON.parse(storage.value ?? '{}')).toEqual({ [key]: 1.5, other: 1 });
  });

  test('of an older and a newer entry for one track, the later one stands', () => {
    const stored = { '["Song ","Artist","A"]': 2, '["Song","Artist","A"]': -1 };
    const offsets = new LyricOffsets(memoryStorage(JSON.stringify(stored)));
    expect(offsets.get(offsetKey({ title: 'Song', artist: 'Artist', album: 'A' }))).toBe(-1);
  });

  test('the key is the recording, whatever player shows it', () => {
    expect(offsetKey({ title: 'Song', artist: 'Artist', album: 'A' })).toBe('["Song","Artist","A"]');
  });
});
