/** Waits `milliseconds`, or fails with the signal's reason as soon as it fires. */
export function abortableDelay(milliseconds: number, signal: AbortSignal): Promise<void> {
  if (signal.aborted) return Promise.reject(signal.reason);
  return new Promise<void>((resolve, reject) => {
    const onAbort = (): void => {
      clearTimeout(timer);
      reject(signal.reason);
    };
    const timer = setTimeout(() => {
      signal.removeEventListener('abort', onAbort);
      resolve();
    }, milliseconds);
    signal.addEventListener('abort', onAbort, { once: true });
  });
}

export type Delay = (milliseconds: number, signal: AbortSignal) => Promise<void>;

/**
 * What `work` gives, or `fallback` when it fails or has not answered within
 * `milliseconds`: for a helper that may be slow or stuck but must never hold
 * its caller up for long. The wait is cancelled as soon as either settles.
 */
export async function settleWithin<T>(
  work: Promise<T>,
  milliseconds: number,
  fallback: T,
  delay: Delay = abortableDelay,
): Promise<T> {
  const timer = new AbortController();
  const answered = work.catch(() => fallback);
  const late = delay(milliseconds, timer.signal).then(
    () => fallback,
    () => fallback,
  );
  try {
    return await Promise.race([answered, late]);
  } finally {
    timer.abort();
  }
}
