/**
 * The one way the lyric sources talk HTTP: an injectable fetch, a time limit
 * that also covers reading the body, and the lookup's cancellation.
 */

/** The part of a fetch `Response` the sources read; a test's fake needs no more. */
export interface FetchResponse {
  readonly status: number;
  readonly ok: boolean;
  readonly headers: { get(name: string): string | null };
  /** The body as it arrives; a fake without one is read whole with `text()`. */
  readonly body?: ReadableStream<Uint8Array> | null;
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

/** How much of a body a source reads, and what it fails with past that. */
export interface BodyBound {
  maxBytes: number;
  tooLargeText: string;
}

/**
 * Reads the body as text while the request's signal still holds, and never
 * more than `bound.maxBytes` of it: past the bound the stream is cancelled and
 * the read fails with `bound.tooLargeText`, so an answer that goes on for ever
 * costs no more than the bound.
 */
export function readBodyText(answer: PendingAnswer, bound: BodyBound): Promise<string> {
  return untilAborted(readBounded(answer.response, bound, answer.signal), answer.signal);
}

function tooLarge(bound: BodyBound): Error {
  return new Error(bound.tooLargeText);
}

async function readBounded(response: FetchResponse, bound: BodyBound, signal: AbortSignal): Promise<string> {
  const { body } = response;
  const announced = response.headers.get('Content-Length');
  if (announced !== null && /^\d+$/.test(announced.trim()) && Number(announced) > bound.maxBytes) {
    body?.cancel().catch(() => undefined);
    throw tooLarge(bound);
  }
  if (body === undefined || body === null) {
    const text = await response.text();
    if (new TextEncoder().encode(text).byteLength > bound.maxBytes) throw tooLarge(bound);
    return text;
  }
  return readStream(body.getReader(), bound, signal);
}

async function readStream(
  reader: ReadableStreamDefaultReader<Uint8Array>,
  bound: BodyBound,
  signal: AbortSignal,
): Promise<string> {
  const stop = (): void => {
    reader.cancel(signal.reason).catch(() => undefined);
  };
  if (signal.aborted) {
    stop();
    throw signal.reason;
  }
  signal.addEventListener('abort', stop, { once: true });
  // The same decoding as Response.text(): UTF-8, a leading BOM dropped, bad bytes replaced.
  const decoder = new TextDecoder();
  const pieces: string[] = [];
  let received = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      received += value.byteLength;
      if (received > bound.maxBytes) {
        stop();
        throw tooLarge(bound);
      }
      pieces.push(decoder.decode(value, { stream: true }));
    }
    pieces.push(decoder.decode());
    return pieces.join('');
  } finally {
    signal.removeEventListener('abort', stop);
  }
}

/** Joins a base address and a path with exactly one "/" between them. */
export function joinAddress(base: string, path: string): string {
  return `${base.replace(/\/+$/, '')}/${path.replace(/^\/+/, '')}`;
}
