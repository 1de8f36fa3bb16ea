/**
 * The lookup and the file import as the shell sees them: finds lyrics for the
 * followed track on every source at once (lookup-run.ts), and lets the user
 * pick another recording, retry, switch sources or bring a file. Only the
 * newest run may change what is shown; an older one ends silently after its
 * next wait.
 */
import { failureText } from '../../lyrics/failure-text';
import type { LyricLine, LyricRecord } from '../../lyrics/model';
import type { MediaSession } from '../session/media-session';
import type { LyricLookup, ShellContext } from '../seams';
import { LookupGate } from './lookup-gate';
import { NOTHING_FOLLOWED_TEXT } from './lookup-outcome';
import { LookupRun, type RunParts } from './lookup-run';
import { LyricDisplay } from './lyric-display';
import { IMPORT_TOO_LARGE_TEXT, MAX_IMPORT_BYTES, importView, parseLyricFile } from './lyric-import';
import { installLyricTools, pageStorage } from './lyric-tools';
import { RecordingChooser } from './recording-chooser';
import { defaultLookupSources, type LookupSources } from './run-sources';

export type { ExtraSource, LookupSources } from './run-sources';

export interface LookupDependencies {
  sources: LookupSources;
  /** Where the source switches are stored. */
  storage: Storage | null;
}

export interface LyricLookupRun extends LyricLookup {
  applyLyricRecord(record: LyricRecord, manual: boolean): void;
  importLyricsFile(): Promise<void>;
}

class LyricLookupController implements LyricLookupRun {
  private readonly gate = new LookupGate();
  private readonly parts: RunParts;

  constructor(
    private readonly context: ShellContext,
    sources: LookupSources,
    private readonly storage: Storage | null,
  ) {
    this.parts = {
      context,
      sources,
      display: new LyricDisplay(context),
      chooser: new RecordingChooser(context.elements),
    };
  }

  lookUpLyrics(track: MediaSession): Promise<void> {
    return new LookupRun(track, this.gate.open(), this.parts).run();
  }

  cancelLookup(): void {
    this.gate.cancel();
  }

  clearLyrics(): void {
    this.parts.display.clear();
  }

  applyLyricRecord(record: LyricRecord, manual: boolean): void {
    this.parts.display.showRecord(record, manual);
  }

  async importLyricsFile(): Promise<void> {
    const { display, chooser } = this.parts;
    const file = this.context.elements.lrc.files?.[0];
    if (file === undefined) return;
    if (file.size > MAX_IMPORT_BYTES) {
      display.status(IMPORT_TOO_LARGE_TEXT);
      return;
    }
    this.cancelLookup();
    // A lookup started or a recording picked while the file is read is newer than the file.
    const newest = this.gate.mark();
    chooser.forget();
    let lines: LyricLine[];
    try {
      lines = parseLyricFile(file.name, await file.text());
    } catch (error) {
      if (newest()) display.status(failureText(error));
      return;
    }
    if (newest()) display.showImported(lines, importView(lines, file.name));
  }

  installHandlers(): void {
    installLyricTools(this.context.elements, this.storage, {
      recordingChosen: (value) => this.chooseRecording(value),
      retry: () => {
        const track = this.followedCopy();
        if (track === null) this.parts.display.status(NOTHING_FOLLOWED_TEXT);
        else void this.lookUpLyrics(track);
      },
      sourceSwitched: () => {
        const track = this.followedCopy();
        if (track !== null) void this.lookUpLyrics(track);
      },
      importFile: () => void this.importLyricsFile(),
    });
  }

  private chooseRecording(value: string): void {
    const chosen = this.parts.chooser.find(value);
    if (chosen === undefined) return;
    this.cancelLookup();
    try {
      this.applyLyricRecord(chosen, true);
    } catch (error) {
      this.parts.display.status(failureText(error));
    }
  }

  private followedCopy(): MediaSession | null {
    const { current } = this.context.state;
    return current.id === '' ? null : { ...current };
  }
}

export function createLyricLookup(
  context: ShellContext,
  dependencies: Partial<LookupDependencies> = {},
): LyricLookupRun {
  const sources = dependencies.sources ?? defaultLookupSources(context);
  const storage = dependencies.storage === undefined ? pageStorage() : dependencies.storage;
  return new LyricLookupController(context, sources, storage);
}
