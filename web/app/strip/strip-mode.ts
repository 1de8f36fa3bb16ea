/**
 * Turning the one window into the lyric strip and back. Inside the shell the host reshapes the
 * window (undecorated, above the others, out of the taskbar, 960 × 120 at its last place) and
 * moves or sizes it with the pointer; a browser preview shows the strip inside the page.
 */
import type { HostBridge } from '../host-bridge';
import { asStripGeometry, readStripGeometry, storeStripGeometry, type StripGeometry } from './strip-geometry';
import { STRIP_EDGES, type StripEdge, type StripElements } from './strip-view';

/** How often the strip's place is read back while it shows, so a move is kept across a close. */
const PLACE_READ_MS = 2000;

export interface StripModeOptions {
  readonly body: HTMLElement;
  readonly elements: StripElements;
  readonly host: HostBridge | null;
  readonly storage: Storage;
  readonly showStatus: (text: string) => void;
  readonly failureText: (error: unknown) => string;
  /** Runs after the strip shows or hides, so the frame draws the state at once. */
  readonly changed: () => void;
}

const isEdge = (value: string | undefined): value is StripEdge => STRIP_EDGES.some((edge) => edge === value);

export class StripMode {
  private shown = false;
  private placeTimer: ReturnType<typeof setInterval> | undefined;
  private lastPlace = '';

  constructor(private readonly options: StripModeOptions) {}

  get active(): boolean {
    return this.shown;
  }

  async enter(): Promise<void> {
    if (this.shown) return;
    const { host, body, storage } = this.options;
    try {
      if (host !== null) {
        const answer = (await host.invoke('enter_strip', { place: readStripGeometry(storage) })) as { transparent?: unknown };
        body.toggleAttribute('data-transparent', answer.transparent === true);
        this.keepPlace(asStripGeometry(answer));
        this.placeTimer = setInterval(() => void this.readPlace(), PLACE_READ_MS);
      }
      this.show(true);
    } catch (error) {
      this.options.showStatus(this.options.failureText(error));
    }
  }

  async leave(): Promise<void> {
    if (!this.shown) return;
    const { host } = this.options;
    clearInterval(this.placeTimer);
    this.placeTimer = undefined;
    this.show(false);
    if (host === null) return;
    try {
      await this.readPlace();
      await host.invoke('leave_strip');
    } catch (error) {
      this.options.showStatus(this.options.failureText(error));
    }
  }

  toggle(): Promise<void> {
    return this.shown ? this.leave() : this.enter();
  }

  /** A press on the strip moves it, on an edge sizes it; the button and a double-click leave. */
  install(): void {
    const { root, leave } = this.options.elements;
    leave.addEventListener('click', () => void this.leave());
    root.addEventListener('dblclick', () => void this.leave());
    root.addEventListener('mousedown', (event) => this.onPress(event));
    this.options.body.ownerDocument.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && this.shown) void this.leave();
    });
  }

  private onPress(event: MouseEvent): void {
    const { host, elements } = this.options;
    if (host === null || event.button !== 0 || event.detail > 1) return;
    const target = event.target as HTMLElement | null;
    if (target === null || elements.leave.contains(target)) return;
    event.preventDefault();
    const edge = target.dataset['edge'];
    const call = isEdge(edge) ? host.invoke('strip_resize', { edge }) : host.invoke('strip_move');
    call.catch((error: unknown) => this.options.showStatus(this.options.failureText(error)));
  }

  private show(shown: boolean): void {
    this.shown = shown;
    this.options.body.classList.toggle('strip', shown);
    this.options.elements.root.hidden = !shown;
    if (!shown) this.options.body.removeAttribute('data-transparent');
    this.options.changed();
  }

  /** A place that can't be read now is read at the next turn; the strip goes on either way. */
  private async readPlace(): Promise<void> {
    try {
      this.keepPlace(asStripGeometry(await this.options.host?.invoke('strip_place')));
    } catch {
      // Kept from the last reading.
    }
  }

  private keepPlace(place: StripGeometry | null): void {
    if (place === null) return;
    const text = JSON.stringify(place);
    if (text === this.lastPlace) return;
    this.lastPlace = text;
    storeStripGeometry(this.options.storage, place);
  }
}

/** The key `L` toggles the strip, unless the user is typing or holding a modifier. */
export function isStripKey(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey || event.key.toLowerCase() !== 'l') return false;
  const target = event.target as HTMLElement | null;
  return !(target !== null && (target.isContentEditable || ['INPUT', 'SELECT', 'TEXTAREA'].includes(target.tagName)));
}
