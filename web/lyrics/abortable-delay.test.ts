import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { abortableDelay, settleWithin } from './abortable-delay';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('abortableDelay', () => {
  it('resolves once the time has passed, not before', async () => {
    let done = false;
    const pause = abortableDelay(250, new AbortController().signal).then(() => {
      done = true;
    });
    await vi.advanceTimersByTimeAsync(249);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await pause;
    expect(done).toBe(true);
  });

  it('fails at once with the reason of a signal that has already fired', async () => {
    await expect(abortableDelay(250, AbortSignal.abort('stale'))).rejects.toBe('stale');
    expect(vi.getTimerCount()).toBe(0);
  });

  it('fails with the reason when the signal fires during the wait, and drops its timer', async () => {
    const controller = new AbortController();
    const pause = abortableDelay(250, controller.signal);
    controller.abort('track changed');
    await expect(pause).rejects.toBe('track changed');
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('settleWithin', () => {
  it.each([
    { name: 'an answer in time is given, and the wait is dropped', work: () => Promise.resolve('found'), given: 'found' },
    { name: 'a failure gives the fallback', work: () => Promise.reject(new Error('broken')), given: 'none' },
  ])('$name', async ({ work, given }) => {
    await expect(settleWithin(work(), 3000, 'none')).resolves.toBe(given);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('an answer that never comes gives the fallback once the time is up, not before', async () => {
    let given: string | null = null;
    void settleWithin(new Promise<string>(() => undefined), 3000, 'none').then((value) => (given = value));
    await vi.advanceTimersByTimeAsync(2999);
    expect(given).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(given).toBe('none');
  });
});
