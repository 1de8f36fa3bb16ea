import { describe, expect, test } from 'vitest';
import { estimatePosition, formatClock, progressFraction } from './clock';

describe('formatClock', () => {
  test.each([
    [0, '0:00'],
    [59.9, '0:59'],
    [60, '1:00'],
    [187.9, '3:07'],
    [3600, '60:00'],
    [4503, '75:03'],
    [-4, '0:00'],
    [Number.NaN, '0:00'],
  ])('%s s reads %s', (seconds, text) => {
    expect(formatClock(seconds)).toBe(text);
  });
});

describe('estimatePosition', () => {
  const playing = { playing: true, rate: 1, duration: 180 };
  test.each([
    { name: 'playing moves on with the time since the anchor', session: playing, anchor: 10, since: 2500, want: 12.5 },
    { name: 'rate 0.5 moves at half speed', session: { ...playing, rate: 0.5 }, anchor: 10, since: 2000, want: 11 },
    { name: 'paused stands still whatever the rate', session: { ...playing, playing: false, rate: 2 }, anchor: 10, since: 5000, want: 10 },
    { name: 'capped at the duration', session: playing, anchor: 179, since: 5000, want: 180 },
    { name: 'no cap for an unknown duration', session: { ...playing, duration: 0 }, anchor: 500, since: 1000, want: 501 },
    { name: 'never below zero', session: { ...playing, rate: -1 }, anchor: 1, since: 5000, want: 0 },
  ])('$name', ({ session, anchor, since, want }) => {
    expect(estimatePosition(session, anchor, 1000, 1000 + since)).toBeCloseTo(want, 9);
  });

  test('progress is 0 for an unknown duration and a fraction otherwise', () => {
    expect(progressFraction(30, 0)).toBe(0);
    expect(progressFraction(45, 180)).toBe(0.25);
  });
});
