/**
 * One lookup run for one track: the user's own files first; when they hold
 * no timed lyrics, the lyric library; when it has no entry, every network
 * source at once, the merged answer shown, then the catalogs when no word
 * timings were found, and what was found kept in the library. After each
 * wait the run goes on only while it is the newest; otherwise it ends
 * silently.
 */
import type { LrclibLookupResult } from '../../lyrics/lrclib';
import type { LyricRecord } from '../../lyrics/model';
import type { MediaSession } from '../session/media-session';
import type { ShellContext } from '../seams';
import type { LocalEntry, LookupSources } from './run-sources';
import type { LyricDisplay } from './lyric-display';
import type { RunTicket } from './lookup-gate';
import type { RecordingChooser } from './recording-chooser';
import type { LocalFind } from './local-source';
import type { LibraryReading } from '../library/lyric-library';
import type { LibraryMemory } from './library-memory';
import { loadYamlReader } from '../../lyrics/yaml-reader';
import { lyricsToKeep, rememberedView, servicesFoundNothing } from './library-outcome';
import {
  INCOMPLETE_METADATA_VIEW,
  judgeCatalogs,
  judgeSources,
  lacksNames,
  missingRecordView,
  settle,
  type RecordView,
  type NextStep,
  type Settled,
  type SourcesVerdict,
} from './lookup-outcome';

/** What a run works with; the same for every run of one page. */
export interface RunParts {
  context: ShellContext;
  sources: LookupSources;
  display: LyricDisplay;
  chooser: RecordingChooser;
  memory: LibraryMemory;
}

/** A run that reads the library first, or one that asks the services afresh ("Retry lyrics", a source switch). */
export type RunStart = 'library' | 'afresh';

const NOT_ASKED: Settled<LyricRecord | null> = { ok: true, value: null };

export class LookupRun {
  /** What the user's own files gave this run. */
  private local: LocalFind | null = null;
  /** The record on show, once one is. */
  private shown: LyricRecord | null = null;
  /** Until a source says otherwise: no service had anything. */
  private foundNothing = false;

  constructor(
    private readonly track: MediaSession,
    private readonly ticket: RunTicket,
    private readonly parts: RunParts,
    private readonly start: RunStart = 'library',
  ) {}

  async run(): Promise<void> {
    const { display, chooser } = this.parts;
    display.clear();
    chooser.forget();
    display.searching();
    // Any source may answer with a Lyricsfile, so its reader loads while the user's files are
    // asked. A reader that cannot load leaves such texts unreadable, as a damaged one is.
    const reader = loadYamlReader().catch(() => undefined);
    try {
      // Without the local source nothing waits here, so a run that asks no source ends at once.
      const local = this.localEntry();
      if (local !== null) {
        const found = await settle(() => local.source.find(this.track));
        this.local = found.ok ? found.value : null;
        if (!this.ticket.newest()) return;
      }
      if (this.local?.timed === true || lacksNames(this.track)) {
        this.endWithoutNetwork();
        return;
      }
      await reader;
      if (!this.ticket.newest()) return;
      if (this.start === 'library') {
        const reading = await this.parts.memory.read(this.track);
        if (!this.ticket.newest() || this.showRemembered(reading)) return;
      }
      const verdict = await this.askSources();
      if (!this.ticket.newest()) return;
      this.show(verdict);
      if (!(await this.carryOn(verdict.next))) return;
      this.finish(verdict.notes);
      await this.remember();
    } catch (error) {
      this.fail(error);
    }
  }

  /** The user's files are asked only inside the desktop app, and while their switch is on. */
  private localEntry(): LocalEntry | null {
    const { context, sources } = this.parts;
    const local = sources.local ?? null;
    return context.host !== null && local !== null && local.asked() ? local : null;
  }

  /** Timed lyrics from the user's files, or a track the network cannot be asked about. */
  private endWithoutNetwork(): void {
    if (this.local === null) {
      this.parts.display.showView(INCOMPLETE_METADATA_VIEW);
      return;
    }
    this.showRecord(this.local.record);
    this.parts.display.finish();
  }

  /** Shows what the library kept for the track; false when it has nothing to show, and the network is asked. */
  private showRemembered(reading: LibraryReading): boolean {
    const { chooser, display } = this.parts;
    if (reading.kind === 'nothing-found') {
      if (this.local === null) display.showView(missingRecordView(false, 0));
      else {
        chooser.offer([this.local.record]);
        this.showRecord(this.local.record);
      }
      this.finish([]);
      return true;
    }
    if (reading.kind !== 'found') return false;
    const { entry } = reading;
    let view: RecordView;
    try {
      view = rememberedView(entry);
    } catch {
      return false;
    }
    chooser.restore(this.local === null ? entry.candidates : [...entry.candidates, this.local.record]);
    display.showRecordView(view);
    chooser.select(entry.record);
    this.finish([]);
    return true;
  }

  /** What the services found replaces the track's entry; a failed run, or the user's own files, leave it. */
  private async remember(): Promise<void> {
    const { memory, chooser } = this.parts;
    if (this.shown !== null && this.shown !== this.local?.record) {
      await memory.keep(this.track, lyricsToKeep(this.shown, chooser.list(), 'automatic'));
    } else if (this.foundNothing) {
      await memory.keepNothingFound(this.track);
    }
  }

  /** Every source starts before the run waits for any of them. */
  private async askSources(): Promise<SourcesVerdict> {
    const { sources, context } = this.parts;
    const { signal } = this.ticket;
    const lrclibWait = settle(() =>
      sources.lrclib.lookUpRecordings(this.track, signal, (text) => {
        if (this.ticket.newest()) context.showStatus(text);
      }),
    );
    const extraWaits = sources.extras.map((extra) =>
      extra.asked() ? settle(() => extra.source.lookUp(this.track, signal)) : Promise.resolve(NOT_ASKED),
    );
    const lrclib: Settled<LrclibLookupResult> = await lrclibWait;
    const extras = await Promise.all(extraWaits);
    this.foundNothing = servicesFoundNothing(lrclib, extras);
    return judgeSources(
      lrclib,
      sources.extras.map((extra, index) => ({ outcome: extras[index] ?? NOT_ASKED, failureNote: extra.failureNote })),
      this.catalogsAsked(),
      this.local?.record ?? null,
    );
  }

  private catalogsAsked(): boolean {
    const { context, sources } = this.parts;
    return context.host !== null && sources.catalogs !== null && context.state.settings.additionalCatalogs;
  }

  private show(verdict: SourcesVerdict): void {
    const { chooser, display } = this.parts;
    chooser.offer(verdict.answer.candidates);
    if (verdict.answer.record !== null) this.showRecord(verdict.answer.record);
    if (verdict.missing !== null) display.showView(verdict.missing);
  }

  private showRecord(record: LyricRecord): void {
    const announced = record === this.local?.record ? this.local.status : undefined;
    this.parts.display.showRecord(record, false, announced);
    this.parts.chooser.select(record);
    this.shown = record;
  }

  /** Takes the step the sources' verdict left; false when the run ended there. */
  private async carryOn(next: NextStep): Promise<boolean> {
    if (next.kind === 'fail') {
      this.fail(next.error);
      return false;
    }
    if (next.kind === 'catalogs') return this.askCatalogs(next.lrclibFailure);
    return true;
  }

  private async askCatalogs(lrclibFailure: { error: unknown } | null): Promise<boolean> {
    const { catalogs } = this.parts.sources;
    if (catalogs === null) return true;
    const found = await settle(() => catalogs.lookUp(this.track, this.ticket.signal));
    if (!this.ticket.newest()) return false;
    const decision = judgeCatalogs(lrclibFailure, found);
    if (decision.kind !== 'nothing') this.foundNothing = false;
    if (decision.kind === 'fail') {
      this.fail(decision.error);
      return false;
    }
    if (decision.kind === 'record') {
      this.parts.chooser.addCatalogRecord(decision.record);
      this.showRecord(decision.record);
    }
    if (decision.kind === 'note') this.parts.display.appendStatus(decision.text);
    return true;
  }

  private finish(notes: readonly string[]): void {
    const { display } = this.parts;
    if (!this.ticket.signal.aborted) for (const note of notes) display.appendStatus(note);
    this.tellUnavailable();
    display.finish();
  }

  private fail(error: unknown): void {
    if (!this.ticket.newest()) return;
    this.parts.display.showFailure(error);
    this.tellUnavailable();
  }

  /** Once per page, at the end of the first run that needed the library. */
  private tellUnavailable(): void {
    const note = this.parts.memory.takeUnavailableNote();
    if (note !== null) this.parts.display.appendStatus(note);
  }
}
