/**
 * How long LRCLIB asked to be left alone after a 429 or 503 answer.
 */

const DEFAULT_WAIT_MS: Readonly<Record<429 | 503, number>> = { 429: 60_000, 503: 1000 };
const MINIMUM_WAIT_MS = 1000;

/**
 * The wait in milliseconds from a `Retry-After` value: whole seconds, or an
 * HTTP date measured from `now`. Never below one second, so a ‘0’ or a date in
 * the past cannot turn into a burst of requests.
 */
export function retryAfterWaitMs(status: 429 | 503, retryAfter: string | null, now: number): number {
  let wait: number;
  if (retryAfter === null || retryAfter === '') wait = DEFAULT_WAIT_MS[status];
  else if (/^[0-9]+$/.test(retryAfter)) wait = Number(retryAfter) * 1000;
  else wait = Date.parse(retryAfter) - now;
  return Number.isFinite(wait) ? Math.max(wait, MINIMUM_WAIT_MS) : MINIMUM_WAIT_MS;
}

/** The wall-clock time (ms) before which no LRCLIB request is made. */
export interface WaitDeadline {
  at: number;
}

/** Shared by every lookup for the page's lifetime, and never cleared. */
export const lrclibWaitDeadline: WaitDeadline = { at: 0 };
