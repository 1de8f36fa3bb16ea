import { describe, expect, test } from 'vitest';
import { FRAMES_BEFORE_REST, StillFrames } from './still-frames';

/** Feeds one frame's readings per entry ('disturb' for a moving frame); answers each frame's verdict. */
function run(frames: readonly (readonly unknown[] | 'disturb')[]): boolean[] {
  const still = new StillFrames();
  return frames.map((frame) => {
    if (frame === 'disturb') {
      still.disturb();
      return false;
    }
    return still.mayRest(frame);
  });
}

const same = (count: number, readings: readonly unknown[]): (readonly unknown[])[] =>
  Array.from({ length: count }, () => readings);
const REST = FRAMES_BEFORE_REST;
const lines: unknown[] = [];

describe('StillFrames', () => {
  test.each([
    { name: 'rests once the readings stayed the same for a while', frames: same(REST + 1, [30, lines]), restsFrom: REST },
    { name: 'equal copies of the readings count as the same', frames: same(REST + 1, [30, 'lens']).map((r) => [...r]), restsFrom: REST },
    { name: 'an unknown duration (NaN) is the same as itself', frames: same(REST + 1, [Number.NaN]), restsFrom: REST },
    {
      name: 'a changed reading starts the count again',
      frames: [...same(REST - 1, [30]), [31], ...same(REST, [31])],
      restsFrom: 2 * REST - 1,
    },
    {
      name: 'new lyrics of equal content are a change: renderers compare them by identity',
      frames: [...same(REST - 1, [30, lines]), [30, []], ...same(REST + 1, [30, lines])],
      restsFrom: 2 * REST,
    },
    {
      name: 'a disturbance starts the count again',
      frames: [...same(REST - 1, [30]), 'disturb' as const, ...same(REST + 1, [30])],
      restsFrom: 2 * REST,
    },
  ])('$name', ({ frames, restsFrom }) => {
    const verdicts = run(frames);
    expect(verdicts.indexOf(true)).toBe(restsFrom);
    expect(verdicts.slice(restsFrom).every(Boolean)).toBe(true);
  });
});
