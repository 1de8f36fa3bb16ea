import { describe, expect, test } from 'vitest';
import { offsetKey } from '../../lyrics/track-identity';
import { formatOffset, LyricOffsets, MAX_TRACKS, OFFSETS_KEY, roundOffset } from './lyric-offsets';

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
