import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';
import { SIDE_LIGHT_MOTIONS, easeInOut, sideLightKeyframes, steppedKeyframes } from './light-steps';

const styleSheet = readFileSync(
  join(dirname(fileURLToPath(import.meta.url)), '../../styles/decorations.css'),
  'utf8',
);

interface Frame {
  offset: number;
  value: number;
}

function framesOf(keyframes: string): Frame[] {
  return [...keyframes.matchAll(/([\d.]+)% \{ --[a-z-]+: ([\d.]+); \}/g)].map((match) => ({
    offset: Number(match[1]),
    value: Number(match[2]),
  }));
}

describe('the side lights stepped motion', () => {
  test.each([
    [0, 0],
    [0.1, 0.01972],
    [0.25, 0.12916],
    [0.5, 0.5],
    [0.75, 0.87084],
    [0.9, 0.98028],
    [1, 1],
    [-0.5, 0],
    [1.5, 1],
  ])('eases like the style sheet’s ease-in-out at %f', (progress, eased) => {
    expect(easeInOut(progress)).toBeCloseTo(eased, 4);
  });

  test('holds the eased value of each step, from rest to rest', () => {
    const frames = framesOf(steppedKeyframes({ name: 'sway', property: '--x', seconds: 13, stepsPerSecond: 4 }));
    expect(frames).toHaveLength(53);
    expect(frames[0]).toEqual({ offset: 0, value: 0 });
    expect(frames[52]).toEqual({ offset: 100, value: 1 });
    expect(frames[13]?.value).toBeCloseTo(easeInOut(0.25), 4);
    for (let i = 1; i < frames.length; i += 1) {
      expect(frames[i]!.offset).toBeGreaterThan(frames[i - 1]!.offset);
      expect(frames[i]!.value).toBeGreaterThanOrEqual(frames[i - 1]!.value);
    }
  });

  test('gives each animation of the style sheet its key frames, with the duration it is run for', () => {
    const names = [...styleSheet.matchAll(/animation(?:-name)?: (side-light-[a-z-]+)/g)].map((match) => match[1]);
    expect(new Set(names)).toEqual(new Set(SIDE_LIGHT_MOTIONS.map((motion) => motion.name)));
    const keyframes = sideLightKeyframes();
    for (const motion of SIDE_LIGHT_MOTIONS) {
      expect(keyframes).toContain(`@keyframes ${motion.name} {`);
      expect(styleSheet).toContain(`@property ${motion.property} {`);
    }
    expect(styleSheet).toMatch(/animation: side-light-sway-outer 13s step-end/);
    expect(styleSheet).toMatch(/animation-name: side-light-sway-inner;\s+animation-duration: 19s;/);
    expect(styleSheet).toMatch(/animation: side-light-drift 17s step-end/);
  });

  test('steps every part on one beat, so that the page repaints the lights once per step', () => {
    // A delay that is not a whole number of steps would put that part's steps between the others'.
    const delays = [...styleSheet.matchAll(/animation-delay: (-?[\d.]+)s/g)].map((match) => Number(match[1]));
    expect(delays.length).toBeGreaterThan(0);
    const longest = Math.max(...SIDE_LIGHT_MOTIONS.map((motion) => 1 / motion.stepsPerSecond));
    for (const motion of SIDE_LIGHT_MOTIONS) {
      const steps = motion.seconds * motion.stepsPerSecond;
      expect(steps).toBe(Math.round(steps));
      expect((longest * motion.stepsPerSecond) % 1).toBe(0);
    }
    for (const delay of delays) expect(Math.abs((delay / longest) % 1)).toBe(0);
  });
});
