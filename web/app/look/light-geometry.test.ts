import { describe, expect, test } from 'vitest';
import {
  apply,
  boxMap,
  GLOW_REACH_PX,
  IDENTITY,
  paintedBand,
  parseOrigin,
  parseTransform,
  partOf,
  partsKey,
  type LightPart,
  type PlacedBox,
} from './light-geometry';

function near(actual: readonly number[], expected: readonly number[]): void {
  expect(actual).toHaveLength(expected.length);
  actual.forEach((value, index) => expect(value).toBeCloseTo(expected[index] ?? Number.NaN, 6));
}

const HALF_TURN = parseTransform('matrix(-1, 1.22465e-16, -1.22465e-16, -1, 0, 0)');

function box(overrides: Partial<PlacedBox>): PlacedBox {
  return { left: 0, top: 0, width: 100, height: 200, transform: IDENTITY, origin: [50, 100], opacity: 1, ...overrides };
}

describe('reading the computed transforms', () => {
  test.each([
    ['none', [1, 0, 0, 1, 0, 0]],
    ['matrix(0.98, 0.17, -0.17, 0.98, 0, 12.5)', [0.98, 0.17, -0.17, 0.98, 0, 12.5]],
    ['matrix(-1, 1.22465e-16, -1.22465e-16, -1, 0, 0)', [-1, 1.22465e-16, -1.22465e-16, -1, 0, 0]],
    // A 3D matrix keeps its plane: columns one and two, and the translation.
    ['matrix3d(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -7, 0, 1)', [1, 0, 0, 1, 5, -7]],
  ])('%s', (text, expected) => {
    near(Object.values(parseTransform(text)), expected);
  });

  test('refuses a text it cannot read rather than placing a part wrongly', () => {
    expect(() => parseTransform('rotate(9deg)')).toThrow('Unreadable transform');
    expect(() => parseTransform('matrix(1, 0, 0)')).toThrow('Unreadable transform');
  });

  test.each([
    ['95px 189px', [95, 189]],
    ['2px 2px 0px', [2, 2]],
    ['12.5px -3px', [12.5, -3]],
  ])('origin %s', (text, expected) => {
    near(parseOrigin(text), expected);
  });
});

describe('placing a part in the container', () => {
  test('a box turns about its origin, then sits at its place', () => {
    const map = boxMap(box({ left: 10, top: 20, transform: HALF_TURN }));
    // Turned half a circle about its centre, the top-left corner lands on the bottom-right one.
    near(apply(map, 0, 0), [110, 220]);
    near(apply(map, 50, 100), [60, 120]);
  });

  test('a part inside a turned side light is mirrored across that light, and its opacity is the product', () => {
    const side = box({ left: -20, top: 30, width: 200, height: 400, origin: [100, 200], transform: HALF_TURN, opacity: 0.65 });
    const spark = box({ left: 180, top: 198, width: 4, height: 4, origin: [2, 2], transform: parseTransform('matrix(1, 0, 0, 1, 5, -10)'), opacity: 0.5 });
    const part = partOf('spark', [side, spark]);
    expect(part).toMatchObject({ kind: 'spark', width: 4, height: 4 });
    expect(part.opacity).toBeCloseTo(0.325, 9);
    // Unturned the spark's centre would lie at (-20 + 182 + 5, 30 + 200 - 10); the light's half turn
    // about its own centre (80, 230) mirrors it there.
    near(apply(part.map, 2, 2), [2 * 80 - 167, 2 * 230 - 220]);
  });
});

describe('the band a side can paint', () => {
  const arc = (centreX: number, width = 100): LightPart => ({
    kind: 'ellipse',
    width,
    height: 200,
    map: { ...IDENTITY, e: centreX - width / 2, f: 0 },
    opacity: 1,
  });

  test('reaches past each part by its turning half diagonal and its glow, within the container', () => {
    const reach = (Math.hypot(100, 200) / 2 + GLOW_REACH_PX) * 1.25;
    expect(paintedBand([arc(400)], 1000)).toEqual({
      left: Math.floor(400 - reach),
      width: Math.ceil(400 + reach) - Math.floor(400 - reach),
    });
    // The left light starts outside the stage; the band does not.
    const band = paintedBand([arc(20), arc(60, 80)], 1000);
    expect(band.left).toBe(0);
    expect(band.width).toBe(Math.ceil(60 + (Math.hypot(80, 200) / 2 + GLOW_REACH_PX) * 1.25));
    expect(paintedBand([arc(980)], 1000).left + paintedBand([arc(980)], 1000).width).toBe(1000);
  });

  test('is empty without parts or without room', () => {
    expect(paintedBand([], 1000)).toEqual({ left: 0, width: 0 });
    expect(paintedBand([arc(400)], 0)).toEqual({ left: 0, width: 0 });
  });
});

describe('what tells a moved part from a still one', () => {
  const part: LightPart = { kind: 'ellipse', width: 100, height: 200, map: IDENTITY, opacity: 0.5 };
  const colours = ['rgba(165, 223, 255, 0.5)', 'rgb(217, 242, 255)'];
  const key = partsKey([part], colours);

  test.each([
    ['a step of the sway', [{ ...part, map: { ...IDENTITY, f: 3 } }], colours],
    ['a change of opacity', [{ ...part, opacity: 0.55 }], colours],
    ['a resized box', [{ ...part, width: 101 }], colours],
    ['the album colour', [part], ['rgba(200, 40, 90, 0.5)', colours[1] ?? '']],
  ])('%s changes the key', (_name, parts, changed) => {
    expect(partsKey(parts, changed)).not.toBe(key);
  });

  test('the same parts give the same key', () => {
    expect(partsKey([{ ...part, map: { ...IDENTITY } }], [...colours])).toBe(key);
  });
});
