/**
 * What the lookup writes into the page: the shown lyrics (state and
 * `#plain-lyrics`), the sync state and the status line. The decisions are
 * lookup-outcome.ts's; this only applies them in the shell's order.
 */
import type { LyricLine, LyricRecord } from '../../lyrics/model';
import type { ShellContext } from '../seams';
import {
  FINDING_LYRICS,
  appendedStatus,
  failureView,
  recordView,
  type RecordView,
  type StatusView,
} from './lookup-outcome';

export class LyricDisplay {
  constructor(private readonly context: ShellContext) {}

  clear(): void {
    const { state, elements } = this.context;
    state.plainLyrics = '';
    elements.plainLyrics.textContent = '';
    state.lyricLines = [];
    this.context.resetRenderers();
    this.context.markLoading();
  }

  searching(): void {
    this.context.state.syncState = FINDING_LYRICS;
    this.context.refreshTrackDisplay();
  }

  /** Makes one record the shown lyrics; `manual` when the user picked it, `status` when it is announced otherwise. */
  showRecord(record: LyricRecord, manual: boolean, status?: string): void {
    const view = recordView(record, manual);
    this.showRecordView(status === undefined ? view : { ...view, status });
  }

  /** Makes a record's lines, plain lyrics, indicator and status the shown ones. */
  showRecordView(view: RecordView): void {
    const { state, elements } = this.context;
    state.plainLyrics = view.plainLyrics;
    elements.plainLyrics.textContent = view.plainLyrics;
    elements.plainLyrics.scrollTop = 0;
    state.lyricLines = view.lines;
    this.context.invalidateLineWindow();
    state.syncState = view.syncState;
    this.context.showStatus(view.status);
    this.context.refreshTrackDisplay();
  }

  /** Lines of an imported file; the plain lyrics stay as they are. */
  showImported(lines: LyricLine[], view: StatusView): void {
    this.context.state.lyricLines = lines;
    this.context.invalidateLineWindow();
    this.showView(view);
  }

  showView(view: StatusView): void {
    this.context.state.syncState = view.syncState;
    this.context.refreshTrackDisplay();
    this.context.showStatus(view.status);
  }

  /** A failed run: the indicator and the status say so, and the lyric view is rebuilt. */
  showFailure(error: unknown): void {
    const view = failureView(error);
    this.context.state.syncState = view.syncState;
    this.context.showStatus(view.status);
    this.finish();
  }

  status(text: string): void {
    this.context.showStatus(text);
  }

  appendStatus(addition: string): void {
    this.context.showStatus(appendedStatus(this.context.state.status, addition));
  }

  /** The end of every run that was not superseded. */
  finish(): void {
    this.context.invalidateLineWindow();
    this.context.refreshTrackDisplay();
  }
}
