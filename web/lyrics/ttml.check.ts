import { expect } from 'vitest';
import type { TtmlCase, TtmlOutcome } from './ttml.fixtures';

/** Checks one run of a fixture against its expectation, wherever it ran. */
export function checkTtmlOutcome(c: TtmlCase, outcome: TtmlOutcome): void {
  if (c.error === undefined) {
    expect(outcome).toEqual({ lines: c.lines, duration: c.duration });
    return;
  }
  expect(outcome).toHaveProperty('error');
  const message = 'error' in outcome ? outcome.error : '';
  if (c.error === 'parser') {
    expect(message).not.toBe('');
    expect(message).not.toBe('Unsupported TTML document.');
  } else {
    expect(message).toBe(c.error);
  }
}
