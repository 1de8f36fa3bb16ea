/**
 * The one way the lyric sources talk HTTP: an injectable fetch, a time limit
 * that also covers reading the body, and the lookup's cancellation.
 */

/** The part of a fetch `Response` the sources read; a test's fake needs no more. */
export interface FetchResponse {
  readonly status: number;
  readonly ok: boolean;
  readonly headers: { get(name: string): string | null };
  text(): Promise<string>;
}

export type Fetcher = (url: string, init: RequestInit) => Promise<FetchResponse>;

/** Makes the signal that fires when a request's time is up; `AbortSignal.timeout` in the page. */
export type TimeoutSignalFactory = (milliseconds: number) => AbortSignal;

/** The page's own fetch, looked up at call time so it is always called on the window. */
export const pageFetch: Fetcher = (url, init) => fetch(url, init);

export const platformTimeout: TimeoutSignalFactory = (milliseconds) => AbortSignal.timeout(milliseconds);

export interface RequestLimits {
  /** The lookup's cancellation; absent for loads that outlive one lookup. */
  signal?: AbortSignal;
  timeoutMs: number;
  timeout?: TimeoutSignalFactory;
}

/** An answer whose body must still be read under the same signal. */
export interface PendingAnswer {
  readonly response: FetchResponse;
  readonly signal: AbortSignal;
}

/**
 * Settles like `promise`, unless `signal` fires first: then it fails with the
 * signal's reason. A fetch honours its signal by itself, but a body reader or an
 * injected fetcher may not, and the time limit must hold either way.
 */
export function untilAborted<T>(promise: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) {
    promise.catch(() => undefined);
    return Promise.reject(signal.reason);
  }
  return new Promise<T>((resolve, reject) => {
    const onAbort = (): void => reject(signal.reason);
    signal.addEventListener('abort', onAbort, { once: true });
    promise.then(
      (value) => {
        signal.removeEventListener('abort', onAbort);
        resolve(value);
      },
      (error: unknown) => {
        signal.removeEventListener('abort', onAbort);
        reject(error);
      },
    );
  });
}

/**
 * Sends one GET request. It fails with the lookup's reason when the lookup is
 * already cancelled, and with a "TimeoutError" once `timeoutMs` have passed.
 */
export async function sendRequest(
  fetcher: Fetcher,
  url: string,
  headers: Record<string, string>,
  limits: RequestLimits,
): Promise<PendingAnswer> {
  const { signal: lookup, timeoutMs } = limits;
  if (lookup?.aborted) throw lookup.reason;
  const timer = (limits.timeout ?? platformTimeout)(timeoutMs);
  const signal = lookup ? AbortSignal.any([lookup, timer]) : timer;
  const response = await untilAborted(fetcher(url, { method: 'GET', headers, signal }), signal);
  return { response, signal };
}

/** Reads the body as text while the request's signal still holds. */
export function readBodyText(answer: PendingAnswer): Promise<string> {
  return untilAborted(answer.response.text(), answer.signal);
}

/** Joins a base address and a path with exactly one "/" between them. */
export function joinAddress(base: string, path: string): string {
  return `${base.replace(/\/+$/, '')}/${path.replace(/^\/+/, '')}`;
}
