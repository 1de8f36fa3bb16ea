/**
 * Which lookup is the newest. Every start and every cancellation takes the
 * next number; a run checks its ticket after each wait and ends silently once
 * a newer number exists, so only the newest run may change what is shown.
 */

/** What one run holds: the signal its sources obey, and whether it is still the newest. */
export interface RunTicket {
  readonly signal: AbortSignal;
  newest(): boolean;
}

export class LookupGate {
  private generation = 0;
  private controller: AbortController | null = null;

  /** Ends the run in flight: its sources are aborted and its next check fails. */
  cancel(): void {
    this.generation += 1;
    this.controller?.abort();
    this.controller = null;
  }

  /** Cancels the run in flight and opens the next one. */
  open(): RunTicket {
    this.cancel();
    const own = new AbortController();
    this.controller = own;
    return { signal: own.signal, newest: this.mark() };
  }

  /** Whether nothing newer has started or been cancelled since this call. */
  mark(): () => boolean {
    const run = this.generation;
    return () => run === this.generation;
  }
}
