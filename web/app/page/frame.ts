/**
 * One animation frame of the page: the position estimate, the timing mode,
 * both renderers and the clock. It reads the page state only; what it writes
 * to the document it writes only when it changed.
 */
import { anyLineHasWords } from '../../lyrics/lines';
import type { LyricLine } from '../../lyrics/model';
import { applyTranslationMode, type TranslationMode } from '../../lyrics/translations';
import type { LyricView } from '../../render/lyric-view';
import type { PageState } from '../page-state';
import type { LyricStage } from '../seams';
import { estimatePosition, formatClock, progressFraction } from '../session/clock';
import { variationKey, type MediaSession } from '../session/media-session';
import { StillFrames } from '../still-frames';
import type { LyricsReporter } from '../strip/lyrics-report';
import { nextStripChange, stripLines, type StripLines } from '../strip/strip-lines';
import type { PageElements } from './page-elements';

export type TimingMode = 'word' | 'line' | 'plain' | 'empty' | 'loading';

// A thousandth of the bar is less than a pixel of it at any width the window takes. Writing each
// frame's value instead repaints the player bar on every frame, which is most of a frame's CPU
// time where the page is painted in software.
const PROGRESS_STEP = 0.001;

export interface FrameParts {
  readonly state: PageState;
  readonly elements: PageElements;
  readonly lyricView: LyricView;
  /** The GPU stage once it has loaded. */
  stage(): LyricStage | null;
  /** The lyric strip, which stands in for the whole page while it shows. */
  readonly strip?: StripFrame;
  /** Tells the desktop the line being sung. */
  readonly reporter?: LyricsReporter;
}

export interface StripFrame {
  readonly active: boolean;
  show(shown: StripLines): void;
  /** Asks for a frame in `milliseconds`, when the strip shows something new; the loop rests till then. */
  wakeIn(milliseconds: number): void;
}

export class PageFrame {
  private timingMode: TimingMode | '' = '';
  private linesForMode: readonly LyricLine[] | null = null;
  private linesHaveWords = false;
  private keyedSession: MediaSession | null = null;
  private keyOfSession = '';
  private shownClock = { elapsed: '', duration: '', progress: -1, position: Number.NaN, length: Number.NaN };
  private readonly stillFrames = new StillFrames();
  private shownFrom: { lines: readonly LyricLine[] | null; mode: TranslationMode | ''; shown: readonly LyricLine[] } = {
    lines: null,
    mode: '',
    shown: [],
  };

  constructor(private readonly parts: FrameParts) {}

  /** Draws the frame; answers whether the loop may rest after it. */
  draw(frameTime: number): boolean {
    const { state, lyricView } = this.parts;
    const { settings } = state;
    const session = state.current;
    const position = estimatePosition(session, state.positionAnchor, state.anchorTime, frameTime);
    const lines = this.shownLines();
    // The lyrics run on the player's position shifted by the track's own offset; the clock does not.
    const lyricTime = position + state.offset;
    this.report(lines, lyricTime, session);
    const variation = this.variationKeyOf(session);
    if (this.parts.strip?.active === true) return this.drawStrip(this.parts.strip, lines, lyricTime, session);
    const mode = this.timingModeOf(lines);
    this.setTimingMode(mode);
    this.parts
      .stage()
      ?.render(lines, lyricTime, settings.style, state.reducedMotion, settings.accent, variation, settings.motionMode === 'adaptive');
    lyricView.frameStep(lines, lyricTime, session.title, mode === 'line');
    this.showClock(position, session.duration);
    if (session.playing) {
      this.stillFrames.disturb();
      return false;
    }
    const readings: readonly unknown[] = [
      position, lyricTime, lines, state.plainLyrics, session.title, session.duration,
      settings.style, state.reducedMotion, settings.accent, variation, settings.motionMode,
    ];
    return this.stillFrames.mayRest(readings);
  }

  /**
   * The strip alone: the page beneath is hidden, so neither renderer draws. The loop rests until
   * the strip next changes, as a paused page rests until something moves.
   */
  private drawStrip(strip: StripFrame, lines: readonly LyricLine[], time: number, session: MediaSession): boolean {
    strip.show(stripLines(lines, time, session, this.parts.state.followedId !== ''));
    if (!session.playing || !(session.rate > 0)) return true;
    const next = nextStripChange(lines, time);
    if (Number.isFinite(next)) strip.wakeIn(((next - time) / session.rate) * 1000);
    return true;
  }

  /**
   * Tells the desktop the line at `now` (ms on the frame clock) without drawing: the polls call it
   * too, since a hidden window draws no frames while a status bar still shows its line.
   */
  reportAt(now: number): void {
    const { state } = this.parts;
    const position = estimatePosition(state.current, state.positionAnchor, state.anchorTime, now);
    this.report(this.shownLines(), position + state.offset, state.current);
  }

  private report(lines: readonly LyricLine[], time: number, session: MediaSession): void {
    const { state } = this.parts;
    this.parts.reporter?.report({ lines, time, session, followed: state.followedId !== '', source: state.syncState });
  }

  /** Something a frame does not read changed (a resize, a click): draw on for a while. */
  disturb(): void {
    this.stillFrames.disturb();
  }

  setTimingMode(mode: TimingMode): void {
    if (mode === this.timingMode) return;
    this.timingMode = mode;
    this.parts.elements.stage.setAttribute('data-timing', mode);
  }

  /** The lines as the translation setting shows them, made again only when either changes. */
  private shownLines(): readonly LyricLine[] {
    const { lyricLines, settings } = this.parts.state;
    if (lyricLines !== this.shownFrom.lines || settings.translationMode !== this.shownFrom.mode) {
      this.shownFrom = { lines: lyricLines, mode: settings.translationMode, shown: applyTranslationMode(lyricLines, settings.translationMode) };
    }
    return this.shownFrom.shown;
  }

  /** The session's variation key, built once per session record rather than on every frame. */
  private variationKeyOf(session: MediaSession): string {
    if (session !== this.keyedSession) {
      this.keyedSession = session;
      this.keyOfSession = variationKey(session);
    }
    return this.keyOfSession;
  }

  private timingModeOf(lines: readonly LyricLine[]): TimingMode {
    if (lines !== this.linesForMode) {
      this.linesForMode = lines;
      this.linesHaveWords = anyLineHasWords(lines);
    }
    if (this.linesHaveWords) return 'word';
    if (lines.length > 0) return 'line';
    return this.parts.state.plainLyrics.trim() !== '' ? 'plain' : 'empty';
  }

  /** Writes the clock texts and the progress only when they change, so a still frame touches nothing. */
  private showClock(position: number, duration: number): void {
    const { shownClock } = this;
    const { elements } = this.parts;
    // A paused track gives the same numbers frame after frame; nothing to format then.
    if (position === shownClock.position && duration === shownClock.length) return;
    shownClock.position = position;
    shownClock.length = duration;
    const elapsed = formatClock(position);
    const total = formatClock(duration);
    const progress = progressFraction(position, duration);
    if (elapsed !== shownClock.elapsed) elements.elapsed.textContent = shownClock.elapsed = elapsed;
    if (total !== shownClock.duration) elements.duration.textContent = shownClock.duration = total;
    const moved = Math.abs(progress - shownClock.progress) >= PROGRESS_STEP;
    const atEnd = progress !== shownClock.progress && (progress === 0 || progress === 1);
    if (moved || atEnd) elements.progress.value = shownClock.progress = progress;
  }
}
