/**
 * The two pages, fullscreen (immersive mode) and always on top. Inside the
 * shell the window itself changes; a browser preview uses the document's own
 * fullscreen and has no always-on-top.
 */
import { failureText } from '../../lyrics/failure-text';
import type { HostBridge } from '../host-bridge';
import type { PageState } from '../page-state';
import type { PageElements } from './page-elements';

type ImmersiveState = Pick<PageState, 'immersive'>;

/** What the window controls work with. */
export interface WindowControls {
  elements: PageElements;
  state: ImmersiveState;
  host: HostBridge | null;
  showStatus(text: string): void;
  /** The status when a browser preview is asked for always on top. */
  pinUnavailable: string;
}

/** The state first, then the body's class, which the style sheet and the GPU stage go by. */
function setImmersive(elements: PageElements, state: ImmersiveState, on: boolean): void {
  state.immersive = on;
  elements.body.classList.toggle('immersive', on);
}

/** Shows one of the window's two pages; the navigation marks it and the header follows. */
function showPage(elements: PageElements, settings: boolean): void {
  const [shown, other] = settings ? [elements.navConnections, elements.navStage] : [elements.navStage, elements.navConnections];
  elements.room.hidden = settings;
  elements.connections.hidden = !settings;
  shown.classList.add('active');
  shown.setAttribute('aria-current', 'page');
  other.classList.remove('active');
  other.setAttribute('aria-current', 'false');
  elements.pageTitle.textContent = settings ? 'Settings' : 'Listening room';
  elements.fullscreen.hidden = settings;
}

export function showSettingsPage(elements: PageElements): void {
  showPage(elements, true);
}

export function showListeningRoom(elements: PageElements): void {
  showPage(elements, false);
}

export async function toggleFullscreen({ elements, state, host, showStatus }: WindowControls): Promise<void> {
  const document = elements.body.ownerDocument;
  try {
    if (host !== null) {
      const full = (await host.invoke('is_fullscreen')) === true;
      await host.invoke('set_fullscreen', { value: !full });
      setImmersive(elements, state, !full);
    } else if (document.fullscreenElement !== null) {
      await document.exitFullscreen();
    } else {
      await document.documentElement.requestFullscreen();
    }
  } catch (error) {
    showStatus(failureText(error));
  }
}

export async function applyAlwaysOnTop({ elements, host, showStatus, pinUnavailable }: WindowControls): Promise<void> {
  if (host === null) {
    elements.pin.checked = false;
    showStatus(pinUnavailable);
    return;
  }
  try {
    await host.invoke('set_always_on_top', { value: elements.pin.checked });
  } catch (error) {
    elements.pin.checked = false;
    showStatus(failureText(error));
  }
}

/** Installs the navigation, fullscreen, Escape and always-on-top handlers. */
export function installWindowControls(controls: WindowControls): void {
  const { elements, state, host } = controls;
  const document = elements.body.ownerDocument;
  elements.navConnections.addEventListener('click', () => showSettingsPage(elements));
  elements.navStage.addEventListener('click', () => showListeningRoom(elements));
  elements.brand.addEventListener('click', (event) => {
    event.preventDefault();
    showListeningRoom(elements);
  });
  elements.fullscreen.addEventListener('click', () => void toggleFullscreen(controls));
  document.addEventListener('fullscreenchange', () => {
    if (host === null) setImmersive(elements, state, document.fullscreenElement !== null);
  });
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && host !== null && state.immersive) void toggleFullscreen(controls);
  });
  elements.pin.addEventListener('change', () => void applyAlwaysOnTop(controls));
}
