/**
 * The lookup's side of the lyric library: the store is opened once, when the
 * lookup is made, and every run, pick and import goes through here by the
 * track's library key. The library is a shortcut, never a dependency: a read
 * that fails, breaks or takes too long is an absent entry, a save that fails
 * is dropped, and a store that could not be opened is said once.
 */
import { abortableDelay, settleWithin, type Delay } from '../../lyrics/abortable-delay';
import { libraryKey, type TrackFields } from '../../lyrics/track-identity';
import type { LyricsToSave } from '../library/library-entry';
import {
  LIBRARY_UNAVAILABLE_TEXT,
  type LibraryOpening,
  type LibraryReading,
  type LibraryStats,
  type LyricLibrary,
} from '../library/lyric-library';

/** A stuck store holds a run back at most this long before the network is asked. */
export const LIBRARY_WAIT_MS = 3000;

const ABSENT: LibraryReading = { kind: 'absent' };

export interface MemoryOptions {
  /** Milliseconds since the epoch. */
  clock?: () => number;
  delay?: Delay;
}

export class LibraryMemory {
  private readonly ready: Promise<LyricLibrary | null>;
  private unavailable = false;
  private told = false;
  private readonly listeners: (() => void)[] = [];
  private readonly clock: () => number;
  private readonly delay: Delay;

  constructor(opening: Promise<LibraryOpening>, options: MemoryOptions = {}) {
    this.clock = options.clock ?? Date.now;
    this.delay = options.delay ?? abortableDelay;
    this.ready = opening.then(
      (opened) => (opened.kind === 'ready' ? opened.library : this.markUnavailable()),
      () => this.markUnavailable(),
    );
  }

  /** The entry for the track's recording; absent when the library cannot say in time. */
  read(track: TrackFields): Promise<LibraryReading> {
    const reading = this.ready.then((library) =>
      library === null ? ABSENT : library.read(libraryKey(track), this.clock()),
    );
    return settleWithin(reading, LIBRARY_WAIT_MS, ABSENT, this.delay);
  }

  /** Replaces the track's entry; a full or failing store keeps what it had. */
  keep(track: TrackFields, lyrics: LyricsToSave): Promise<void> {
    return this.write((library) => library.save(libraryKey(track), lyrics, this.clock()));
  }

  /** Only after every service answered without lyrics. */
  keepNothingFound(track: TrackFields): Promise<void> {
    return this.write((library) => library.saveNothingFound(libraryKey(track), this.clock()));
  }

  /** Null when there is no library to count. */
  async stats(): Promise<LibraryStats | null> {
    const library = await this.ready;
    return library === null ? null : library.stats();
  }

  async clear(): Promise<boolean> {
    const library = await this.ready;
    const cleared = library !== null && (await library.clear());
    this.changed();
    return cleared;
  }

  /** Whether the store could not be opened; false while that is not known yet. */
  isUnavailable(): boolean {
    return this.unavailable;
  }

  /** The unavailability note, the first time it is asked for after the store failed to open. */
  takeUnavailableNote(): string | null {
    if (!this.unavailable || this.told) return null;
    this.told = true;
    return LIBRARY_UNAVAILABLE_TEXT;
  }

  /** Called after every write and clear, and once the store's opening is known. */
  onChange(listener: () => void): void {
    this.listeners.push(listener);
    void this.ready.then(() => listener());
  }

  private markUnavailable(): null {
    this.unavailable = true;
    return null;
  }

  private async write(work: (library: LyricLibrary) => Promise<unknown>): Promise<void> {
    const written = this.ready.then((library) => (library === null ? false : work(library).then(() => true)));
    if (await settleWithin(written, LIBRARY_WAIT_MS, false, this.delay)) this.changed();
  }

  private changed(): void {
    for (const listener of this.listeners) listener();
  }
}
