import { describe, expect, test } from 'vitest';
import { entryTimeAt, inkCoordinatesAt, type DrawnEntry } from './stage-hit';

describe('inkCoordinatesAt', () => {
  test.each([
    { name: 'flat: the middle shows the middle', x: 0.5, y: 0.5, lens: 0, ship: 0, want: { u: 0.5, v: 0.5 } },
    { name: 'flat: the top left corner shows the ink top left', x: 0, y: 0, lens: 0, ship: 0, want: { u: 0, v: 1 } },
    { name: 'lens: the middle is magnified 1/0.72 times', x: 0.75, y: 0.5, lens: 1, ship: 0, want: { u: 0.5 + 0.5 * 0.5 * (0.72 + 0.36 * 0.25), v: 0.5 } },
    { name: 'lens: the ring at r = 0.7778 is unscaled', x: 0.5 + 0.5 * Math.sqrt(0.7778), y: 0.5, lens: 1, ship: 0, want: { u: 0.5 + 0.5 * Math.sqrt(0.7778), v: 0.5 } },
    // The ship's top corners land at x = -0.7016 and 0.9113, y = 0.7258 in clip space.
    { name: 'ship: the top left corner of the quad', x: (1 - 0.7016) / 2, y: (1 - 0.7258) / 2, lens: 0, ship: 1, want: { u: 0, v: 1 } },
    { name: 'ship: the top right corner of the quad', x: (1 + 0.9113) / 2, y: (1 - 0.7258) / 2, lens: 0, ship: 1, want: { u: 1, v: 1 } },
  ])('$name', ({ x, y, lens, ship, want }) => {
    const got = inkCoordinatesAt(x, y, lens, ship);
    expect(got?.u).toBeCloseTo(want.u, 3);
    expect(got?.v).toBeCloseTo(want.v, 3);
  });

  test.each([
    { name: 'above the narrowed top edge of the ship', x: 0.5, y: 0.05, lens: 0, ship: 1 },
    { name: 'the lens border near a corner', x: 0.02, y: 0.02, lens: 1, ship: 0 },
  ])('shows no ink $name', ({ x, y, lens, ship }) => {
    expect(inkCoordinatesAt(x, y, lens, ship)).toBeNull();
  });
});

describe('entryTimeAt', () => {
  const straight: DrawnEntry = { time: 12, x: 600, y: 450, rotation: 0, scale: 1, halfWidth: 100, halfHeight: 40 };
  const turned: DrawnEntry = { time: 14, x: 600, y: 650, rotation: Math.PI / 2, scale: 0.5, halfWidth: 200, halfHeight: 20 };

  test.each([
    { name: 'inside a straight entry', x: 690, y: 470, want: 12 },
    { name: 'within the margin around it', x: 705, y: 450, want: 12 },
    { name: 'beside it', x: 760, y: 450, want: undefined },
    // Turned a quarter and halved: 200 wide becomes 100 tall, 20 high becomes 10 wide.
    { name: 'along a turned entry', x: 600, y: 740, want: 14 },
    { name: 'beside a turned entry', x: 640, y: 650, want: undefined },
  ])('$name', ({ x, y, want }) => {
    expect(entryTimeAt([straight, turned], x, y)).toBe(want);
  });

  test('overlapping boxes give the entry whose centre is nearer', () => {
    const below: DrawnEntry = { ...straight, time: 13, y: 500 };
    expect(entryTimeAt([straight, below], 600, 490)).toBe(13);
    expect(entryTimeAt([straight, below], 600, 460)).toBe(12);
  });
});
