import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { abortableDelay } from './abortable-delay';

describe('abortableDelay', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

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
