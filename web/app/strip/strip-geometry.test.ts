import { describe, expect, it } from 'vitest';
import { readStripGeometry, STRIP_GEOMETRY_KEY, storeStripGeometry } from './strip-geometry';

function storageWith(text: string | null): Storage {
  const storage = window.localStorage;
  storage.clear();
  if (text !== null) storage.setItem(STRIP_GEOMETRY_KEY, text);
  return storage;
}

describe('the lyric strip’s stored geometry', () => {
  it.each([
    ['missing', null, null],
    ['well formed', '{"x":100,"y":-20,"width":960,"height":120}', { x: 100, y: -20, width: 960, height: 120 }],
    ['with extra keys', '{"x":1,"y":2,"width":3,"height":4,"screen":"left"}', { x: 1, y: 2, width: 3, height: 4 }],
    ['not JSON', '{x:1', null],
    ['JSON null', 'null', null],
    ['an array', '[1,2,960,120]', null],
    ['a field missing', '{"x":1,"y":2,"width":960}', null],
    ['a text for a number', '{"x":"1","y":2,"width":960,"height":120}', null],
    ['a fraction', '{"x":1.5,"y":2,"width":960,"height":120}', null],
    ['an absurd number', '{"x":1e300,"y":2,"width":960,"height":120}', null],
    ['no width', '{"x":1,"y":2,"width":0,"height":120}', null],
  ])('reads %s', (_name, text, expected) => {
    expect(readStripGeometry(storageWith(text))).toEqual(expected);
  });

  it('keeps what it stores for the next run', () => {
    const storage = storageWith(null);
    storeStripGeometry(storage, { x: 480, y: 872, width: 960, height: 120 });
    expect(readStripGeometry(storage)).toEqual({ x: 480, y: 872, width: 960, height: 120 });
  });

  it('loses only the place when the storage refuses to write', () => {
    const refusing = { setItem: () => { throw new DOMException('full', 'QuotaExceededError'); } };
    expect(() => storeStripGeometry(refusing, { x: 1, y: 2, width: 3, height: 4 })).not.toThrow();
  });

  it('reads nothing when the storage refuses to be read', () => {
    const refusing = { getItem: (): string | null => { throw new DOMException('denied', 'SecurityError'); } };
    expect(readStripGeometry(refusing)).toBeNull();
  });
});
