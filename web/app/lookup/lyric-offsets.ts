/**
 * Per-track lyric timing offsets, kept in one local-storage value as a JSON
 * object from track to seconds. Positive offsets show the lyrics later.
 */
import { storedOffsetKey } from '../../lyrics/track-identity';

export const OFFSETS_KEY = 'mirl-lyric-offsets';
export const MAX_TRACKS = 500;
export const OFFSET_STEP = 0.1;
/** Ten minutes either way: more than any recording's lead-in, and far from where seconds stop being numbers. */
export const MAX_OFFSET = 600;

/** Tenths of a second, so repeated steps never drift into 0.30000000000000004. */
export function roundOffset(seconds: number): number {
  const rounded = Math.round(seconds * 10) / 10;
  return Object.is(rounded, -0) ? 0 : rounded;
}

/** Within ±600 s and in tenths; what is no finite number is no offset. */
export function boundOffset(seconds: number): number {
  if (!Number.isFinite(seconds)) return 0;
  return roundOffset(Math.min(MAX_OFFSET, Math.max(-MAX_OFFSET, seconds)));
}

/** Insertion order is age: the oldest tracks go first. */
function prune(offsets: Map<string, number>): void {
  while (offsets.size > MAX_TRACKS) {
    const oldest = offsets.keys().next();
    if (oldest.done === true) break;
    offsets.delete(oldest.value);
  }
}

/** "+0.3 s" or "-1.2 s"; empty for no offset. */
export function formatOffset(seconds: number): string {
  if (seconds === 0) return '';
  return `${seconds > 0 ? '+' : '-'}${Math.abs(seconds).toFixed(1)} s`;
}

function readStored(text: string | null): Map<string, number> {
  const offsets = new Map<string, number>();
  if (text === null) return offsets;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return offsets;
  }
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) return offsets;
  for (const [key, value] of Object.entries(parsed as Record<string, unknown>)) {
    if (typeof value !== 'number' || !Number.isFinite(value)) continue;
    // Keys an older page stored from the fields as sent are read under today's key.
    const current = storedOffsetKey(key) ?? key;
    offsets.delete(current);
    offsets.set(current, boundOffset(value));
  }
  prune(offsets);
  return offsets;
}

export class LyricOffsets {
  private readonly offsets: Map<string, number>;

  constructor(private readonly storage: Pick<Storage, 'getItem' | 'setItem'>) {
    this.offsets = readStored(storage.getItem(OFFSETS_KEY));
  }

  get(key: string): number {
    return this.offsets.get(key) ?? 0;
  }

  /** Stores the offset as the newest entry; the oldest tracks go once there are more than the limit. */
  set(key: string, seconds: number): number {
    const offset = boundOffset(seconds);
    this.offsets.delete(key);
    if (offset !== 0) this.offsets.set(key, offset);
    prune(this.offsets);
    this.storage.setItem(OFFSETS_KEY, JSON.stringify(Object.fromEntries(this.offsets)));
    return offset;
  }

  nudge(key: string, steps: number): number {
    return this.set(key, this.get(key) + steps * OFFSET_STEP);
  }
}
