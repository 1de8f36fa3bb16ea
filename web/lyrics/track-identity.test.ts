import { describe, expect, test } from 'vitest';
import {
  artworkKey,
  catalogCacheKey,
  libraryKey,
  offsetKey,
  storedOffsetKey,
  trackKey,
  variationKey,
  type TrackFields,
} from './track-identity';

function track(fields: Partial<TrackFields> = {}): TrackFields {
  return { id: 'vlc', title: 'Song', artist: 'Artist', album: 'Album', duration: 200, ...fields };
}

const KEYS = { trackKey, artworkKey, offsetKey, libraryKey, catalogCacheKey } as const;

// Pairs of different tracks whose fields, joined by a separator, read the same.
const DIFFERENT = [
  { name: '"a|b" by "c" against "a" by "b|c"', a: { title: 'a|b', artist: 'c' }, b: { title: 'a', artist: 'b|c' } },
  { name: 'a quote moved across fields', a: { title: 'a"', artist: 'b' }, b: { title: 'a', artist: '"b' } },
  { name: 'a comma moved across fields', a: { artist: 'x,y', album: 'z' }, b: { artist: 'x', album: 'y,z' } },
  { name: 'a bracket in the album', a: { album: '["x"]' }, b: { album: 'x' } },
  { name: 'a blank inside a name', a: { title: 'So ng' }, b: { title: 'Song' } },
  { name: 'case', a: { title: 'song' }, b: { title: 'Song' } },
  { name: 'fields exchanged', a: { title: 'A', artist: 'B' }, b: { title: 'B', artist: 'A' } },
] as const;

// The same track as two players may report it.
const SAME = [
  { name: 'blanks around the names', a: { title: ' Song ', artist: 'Artist\t', album: ' Album' }, b: {} },
  { name: 'decomposed accents', a: { title: 'Cafe\u0301' }, b: { title: 'Caf\u00e9' } },
] as const;

describe('track keys', () => {
  describe.each(Object.entries(KEYS))('%s', (_name, key) => {
    test.each(DIFFERENT)('tells apart $name', ({ a, b }) => {
      expect(key(track(a))).not.toBe(key(track(b)));
    });
    test.each(SAME)('takes as one track: $name', ({ a, b }) => {
      expect(key(track(a))).toBe(key(track(b)));
    });
  });

  test.each([
    { name: 'the player', change: { id: 'spotify' }, keys: ['trackKey', 'artworkKey'] },
    { name: 'the length', change: { duration: 201 }, keys: ['catalogCacheKey'] },
    {
      name: 'the album',
      change: { album: 'Live' },
      keys: ['trackKey', 'artworkKey', 'offsetKey', 'libraryKey', 'catalogCacheKey'],
    },
  ] as const)('a change of $name changes exactly $keys', ({ change, keys }) => {
    const changed = Object.entries(KEYS)
      .filter(([, key]) => key(track()) !== key(track(change)))
      .map(([name]) => name);
    expect(changed).toEqual(keys);
  });

  test('an unknown length is one value, whatever the player sent for it', () => {
    const unknown = [0, -1, Number.NaN, Number.POSITIVE_INFINITY, undefined].map((duration) =>
      catalogCacheKey(track({ duration })),
    );
    expect(new Set(unknown).size).toBe(1);
  });

  test('the keys read as the JSON of their fields, and without a player there is no artwork key', () => {
    expect(trackKey(track())).toBe('["vlc","Song","Artist","Album"]');
    expect(artworkKey(track({ id: '' }))).toBe('');
    expect(offsetKey(track())).toBe('["Song","Artist","Album"]');
    expect(catalogCacheKey(track())).toBe('["Song","Artist","Album",200]');
  });

  // The stage hashes this text into the phrase shapes, so it must read as it always has.
  test.each([
    { fields: track(), seed: 'vlc|Song|Artist' },
    { fields: track({ title: ' a|b ', artist: 'c' }), seed: 'vlc| a|b |c' },
    { fields: track({ id: '', title: 'Caf\u0065\u0301' }), seed: '|Caf\u0065\u0301|Artist' },
  ])('the variation seed of $fields.title stays $seed', ({ fields, seed }) => {
    expect(variationKey(fields)).toBe(seed);
  });
});

describe('stored offset keys', () => {
  test.each([
    { name: "today's key", stored: '["Song","Artist","Album"]', fields: track() },
    { name: 'an older key with the blanks the player sent', stored: '[" Song","Artist ","Album"]', fields: track() },
    {
      name: 'an older key with decomposed accents',
      stored: '["Cafe\u0301","Artist","Album"]',
      fields: track({ title: 'Caf\u00e9' }),
    },
  ])("$name reads as today's key", ({ stored, fields }) => {
    expect(storedOffsetKey(stored)).toBe(offsetKey(fields));
  });

  test.each([
    { name: 'no JSON', stored: 'song' },
    { name: 'two fields', stored: '["Song","Artist"]' },
    { name: 'four fields', stored: '["vlc","Song","Artist","Album"]' },
    { name: 'a number among them', stored: '["Song","Artist",1]' },
    { name: 'an object', stored: '{"title":"Song"}' },
  ])('$name is no offset key', ({ stored }) => {
    expect(storedOffsetKey(stored)).toBeNull();
  });
});
