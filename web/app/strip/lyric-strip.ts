/**
 * The lyric strip as the shell holds it: its document, its mode and the frame's view of both.
 * The frame draws it while it shows; the button, the key L, the strip's own button, a
 * double-click and Escape switch it.
 */
import { failureText } from '../../lyrics/failure-text';
import type { StripFrame } from '../page/frame';
import type { HostBridge } from '../host-bridge';
import type { StripLines } from './strip-lines';
import { isStripKey, StripMode } from './strip-mode';
import { buildStrip, StripView } from './strip-view';

export interface LyricStripParts {
  readonly document: Document;
  readonly host: HostBridge | null;
  readonly storage: Storage;
  readonly showStatus: (text: string) => void;
  /** Brings the resting frame loop back. */
  readonly wake: () => void;
  /** The window is fullscreen: the strip waits until it is not. */
  readonly immersive: () => boolean;
}

export class LyricStrip implements StripFrame {
  private readonly view: StripView;
  private readonly mode: StripMode;
  private wakeTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly parts: LyricStripParts) {
    const elements = buildStrip(parts.document);
    parts.document.body.append(elements.root);
    this.view = new StripView(elements);
    this.mode = new StripMode({
      body: parts.document.body,
      elements,
      host: parts.host,
      storage: parts.storage,
      showStatus: parts.showStatus,
      failureText,
      changed: () => {
        this.view.forget();
        parts.wake();
      },
    });
  }

  get active(): boolean {
    return this.mode.active;
  }

  show(shown: StripLines): void {
    this.view.show(shown);
  }

  wakeIn(milliseconds: number): void {
    clearTimeout(this.wakeTimer);
    this.wakeTimer = setTimeout(this.parts.wake, Math.max(0, milliseconds));
  }

  /** The button and the key L switch the strip; its own controls lead back. */
  install(button: HTMLButtonElement): void {
    this.mode.install();
    button.addEventListener('click', () => void this.mode.toggle());
    this.parts.document.addEventListener('keydown', (event) => {
      if (isStripKey(event) && !this.parts.immersive()) void this.mode.toggle();
    });
  }
}
