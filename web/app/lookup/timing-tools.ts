/**
 * Two tools for lyrics that are out of step: a click (or Enter) on a lyric
 * moves the player there, and a per-track offset shifts the lyrics against the
 * player's position. The clock and progress always stay on the player's figure.
 */
import { failureText } from '../../lyrics/failure-text';
import type { LyricLine } from '../../lyrics/model';
import type { HostBridge } from '../host-bridge';
import { offsetKey } from '../../lyrics/track-identity';
import { formatOffset, type LyricOffsets } from './lyric-offsets';
import type { PageElements } from '../page/page-elements';
import type { PageState } from '../page-state';
import { DECLINED_STATUS } from '../session/session-answer';

export interface TimingToolsHost {
  readonly state: PageState;
  readonly elements: PageElements;
  readonly host: HostBridge | null;
  showStatus(text: string): void;
  pollSessions(): Promise<void>;
  now(): number;
  /** The shown line an event's target belongs to. */
  lineAt(target: EventTarget | null): LyricLine | undefined;
  /** The time of the entry the GPU stage drew at a point of the viewport, when it draws. */
  stageTimeAt(clientX: number, clientY: number): number | undefined;
}

const CONTROLS = 'button, a, input, select, .stage-top, .lyric-stack, .plain-lyrics';

function typingInto(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('input, select, textarea, [contenteditable="true"]') !== null;
}

export class TimingTools {
  constructor(
    private readonly shell: TimingToolsHost,
    private readonly offsets: LyricOffsets,
  ) {}

  /**
   * Re-reads the followed track's offset into the page state, so a frame reads a number, not
   * storage, and shows it; run whenever the track display is refreshed.
   */
  refresh(): void {
    const { state, elements } = this.shell;
    state.offset = state.followedId === '' ? 0 : this.offsets.get(offsetKey(state.current));
    const text = formatOffset(state.offset);
    if (elements.lyricOffset.textContent !== text) elements.lyricOffset.textContent = text;
    // Polls run this twice a second; an equal write still counts as a change of the attribute.
    if (elements.lyricOffset.hidden !== (text === '')) elements.lyricOffset.hidden = text === '';
  }

  nudge(steps: number): void {
    if (this.shell.state.followedId === '') return;
    this.offsets.nudge(offsetKey(this.shell.state.current), steps);
    this.refresh();
  }

  reset(): void {
    if (this.shell.state.followedId === '') return;
    this.offsets.set(offsetKey(this.shell.state.current), 0);
    this.refresh();
  }

  /** Moves the followed player so that the lyric at `time` is current, then re-anchors and polls. */
  async seekToLyric(time: number): Promise<void> {
    const { state, host } = this.shell;
    if (host === null || state.followedId === '') return;
    const position = Math.max(0, time - state.offset);
    try {
      const accepted = await host.invoke('media_seek', { id: state.followedId, position });
      if (accepted === false) {
        this.shell.showStatus(DECLINED_STATUS);
      } else {
        state.positionAnchor = position;
        state.anchorTime = this.shell.now();
      }
    } catch (error) {
      this.shell.showStatus(failureText(error));
      return;
    }
    await this.shell.pollSessions();
  }

  install(document: Document): void {
    const { elements } = this.shell;
    elements.offsetEarlier.addEventListener('click', () => this.nudge(-1));
    elements.offsetLater.addEventListener('click', () => this.nudge(1));
    elements.lyricStack.addEventListener('click', (event) => this.seekToLine(event.target));
    elements.lyricStack.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') this.seekToLine(event.target);
    });
    elements.stage.addEventListener('click', (event) => {
      // The stage's canvas lets the pointer through; a click on a control above it is the control's.
      if (!(event.target instanceof Element) || event.target.closest(CONTROLS) !== null) return;
      const time = this.shell.stageTimeAt(event.clientX, event.clientY);
      if (time !== undefined) void this.seekToLyric(time);
    });
    document.addEventListener('keydown', (event) => {
      if (event.ctrlKey || event.altKey || event.metaKey || typingInto(event.target)) return;
      if (event.key === '[') this.nudge(-1);
      else if (event.key === ']') this.nudge(1);
      else if (event.key === '\\') this.reset();
    });
  }

  private seekToLine(target: EventTarget | null): void {
    const line = this.shell.lineAt(target);
    if (line !== undefined) void this.seekToLyric(line.time);
  }
}
