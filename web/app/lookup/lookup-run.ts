/**
 * One lookup run for one track: the user's own files first, and when they
 * hold no timed lyrics every network source at once, the merged answer
 * shown, then the catalogs when no word timings were found. After each wait
 * the run goes on only while it is the newest; otherwise it ends silently.
 */
import { isBlank } from '../../lyrics/json-values';
import type { LrclibLookupResult } from '../../lyrics/lrclib';
import type { LyricRecord } from '../../lyrics/model';
import type { MediaSession } from '../session/media-session';
import type { ShellContext } from '../seams';
import type { LocalEntry, LookupSources } from './run-sources';
import type { LyricDisplay } from './lyric-display';
import type { RunTicket } from './lookup-gate';
import type { RecordingChooser } from './recording-chooser';
import type { LocalFind } from './local-source';
import {
  INCOMPLETE_METADATA_VIEW,
  judgeCatalogs,
  judgeSources,
  settle,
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
}

const NOT_ASKED: Settled<LyricRecord | null> = { ok: true, value: null };

export class LookupRun {
  /** What the user's own files gave this run. */
  private local: LocalFind | null = null;

  constructor(
    private readonly track: MediaSession,
    private readonly ticket: RunTicket,
    private readonly parts: RunParts,
  ) {}

  async run(): Promise<void> {
    const { display, chooser } = this.parts;
    display.clear();
    chooser.forget();
    display.searching();
    try {
      // Without the local source nothing waits here, so a run that asks no source ends at once.
      const local = this.localEntry();
      if (local !== null) {
        const found = await settle(() => local.source.find(this.track));
        this.local = found.ok ? found.value : null;
        if (!this.ticket.newest()) return;
      }
      if (this.local?.timed === true || isBlank(this.track.artist) || isBlank(this.track.title)) {
        this.endWithoutNetwork();
        return;
      }
      const verdict = await this.askSources();
      if (!this.ticket.newest()) return;
      this.show(verdict);
      if (await this.carryOn(verdict.next)) this.finish(verdict.notes);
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
    display.finish();
  }

  private fail(error: unknown): void {
    if (this.ticket.newest()) this.parts.display.showFailure(error);
  }
}
