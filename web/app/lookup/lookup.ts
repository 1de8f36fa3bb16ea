/**
 * The lookup and the file import as the shell sees them: finds lyrics for the
 * followed track on every source at once (lookup-run.ts), and lets the user
 * pick another recording, retry, switch sources or bring a file. What was
 * shown, picked or imported is kept in the lyric library for the next play.
 * Only the newest run may change what is shown; an older one ends silently
 * after its next wait.
 */
import { failureText } from '../../lyrics/failure-text';
import { loadYamlReader } from '../../lyrics/yaml-reader';
import type { LyricLine, LyricRecord } from '../../lyrics/model';
import type { MediaSession } from '../session/media-session';
import type { LyricLookup, ShellContext } from '../seams';
import { LookupGate } from './lookup-gate';
import { NOTHING_FOLLOWED_TEXT, lacksNames } from './lookup-outcome';
import { LookupRun, type RunParts, type RunStart } from './lookup-run';
import { LyricDisplay } from './lyric-display';
import { IMPORT_TOO_LARGE_TEXT, MAX_IMPORT_BYTES, formatOfName, importView, parseLyricFile } from './lyric-import';
import { installLyricTools, pageStorage } from './lyric-tools';
import { RecordingChooser } from './recording-chooser';
import { defaultLookupSources, type LookupSources } from './run-sources';
import { importedRecord } from '../library/library-record';
import { openLyricLibrary } from '../library/lyric-library';
import { LibraryMemory } from './library-memory';
import { installLibraryRow } from './library-row';
import { lyricsToKeep } from './library-outcome';

export type { ExtraSource, LookupSources } from './run-sources';

export interface LookupDependencies {
  sources: LookupSources;
  /** Where the source switches are stored. */
  storage: Storage | null;
  /** The lyric library; by default the web view's own, opened when the lookup is made. */
  memory: LibraryMemory;
}

export interface LyricLookupRun extends LyricLookup {
  applyLyricRecord(record: LyricRecord, manual: boolean): void;
  importLyricsFile(): Promise<void>;
  /** "Retry lyrics": the services are asked again, whatever the library holds. */
  retryLyrics(): Promise<void>;
}

class LyricLookupController implements LyricLookupRun {
  private readonly gate = new LookupGate();
  private readonly parts: RunParts;

  constructor(
    private readonly context: ShellContext,
    sources: LookupSources,
    private readonly storage: Storage | null,
    private readonly memory: LibraryMemory,
  ) {
    this.parts = {
      context,
      sources,
      display: new LyricDisplay(context),
      chooser: new RecordingChooser(context.elements),
      memory,
    };
  }

  lookUpLyrics(track: MediaSession): Promise<void> {
    return this.runLookup(track, 'library');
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
      const text = await file.text();
      // Only a Lyricsfile needs the YAML reader; an LRC or TTML file never waits for its load.
      if (formatOfName(file.name) === 'lyricsfile') await loadYamlReader();
      lines = parseLyricFile(file.name, text);
    } catch (error) {
      if (newest()) display.status(failureText(error));
      return;
    }
    if (!newest()) return;
    // The plain lyrics stay as they were; they come back with the file's lines.
    const standingPlain = this.context.state.plainLyrics;
    display.showImported(lines, importView(lines, file.name));
    const track = this.rememberedTrack();
    if (track === null) return;
    const record = { ...importedRecord(track, lines), plainLyrics: standingPlain === '' ? null : standingPlain };
    await this.memory.keep(track, lyricsToKeep(record, [], 'imported'));
  }

  retryLyrics(): Promise<void> {
    const track = this.followedCopy();
    if (track !== null) return this.runLookup(track, 'afresh');
    this.parts.display.status(NOTHING_FOLLOWED_TEXT);
    return Promise.resolve();
  }

  installHandlers(): void {
    installLibraryRow(this.context.elements, this.memory);
    installLyricTools(this.context.elements, this.storage, {
      recordingChosen: (value) => this.chooseRecording(value),
      retry: () => void this.retryLyrics(),
      // The user asks for other sources: what the library kept from the old ones would hide them.
      sourceSwitched: () => {
        const track = this.followedCopy();
        if (track !== null) void this.runLookup(track, 'afresh');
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
      return;
    }
    const track = this.rememberedTrack();
    if (track !== null) void this.memory.keep(track, lyricsToKeep(chosen, this.parts.chooser.list(), 'picked'));
  }

  private runLookup(track: MediaSession, start: RunStart): Promise<void> {
    return new LookupRun(track, this.gate.open(), this.parts, start).run();
  }

  /** The followed track, when the library may keep lyrics for it: one the services could be asked about. */
  private rememberedTrack(): MediaSession | null {
    const track = this.followedCopy();
    return track === null || lacksNames(track) ? null : track;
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
  // Opening only starts here: the first paint never waits for the store.
  const memory = dependencies.memory ?? new LibraryMemory(openLyricLibrary());
  return new LyricLookupController(context, sources, storage, memory);
}
