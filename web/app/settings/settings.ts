/**
 * The user's settings: read once at start into the controls, written back the
 * moment a control changes, and the look that follows from them (accent,
 * style preset, reduced motion, album ambience). After start each control
 * writes what it holds into the page state, and storage follows.
 */
import type { PageElements } from '../page/page-elements';
import type { PageState } from '../page-state';
import type { ArtworkController, Settings, ShellContext } from '../seams';
import {
  STORAGE_KEYS as KEYS,
  ambienceStrengthOf,
  isAccent,
  isStylePreset,
  motionModeOf,
  translationModeOf,
  onOnlyIfTrue,
  onUnlessFalse,
  playerModeOf,
  startStylePreset,
} from './setting-values';

export type MatchMedia = (query: string) => MediaQueryList;

const REDUCED_MOTION_QUERY = '(prefers-reduced-motion: reduce)';

function windowMatchMedia(document: Document): MatchMedia | null {
  const view = document.defaultView;
  // Not every script environment has media queries; without one the system never asks.
  if (view === null || typeof view.matchMedia !== 'function') return null;
  return (query) => view.matchMedia(query);
}

/** The style buttons' click: one selected button, its preset on the stage for the style sheet. */
function selectStylePreset(elements: PageElements, button: HTMLButtonElement): void {
  for (const other of elements.styleButtons) {
    const chosen = other === button;
    other.classList.toggle('selected', chosen);
    other.setAttribute('aria-pressed', chosen ? 'true' : 'false');
  }
  const style = button.dataset['style'];
  if (style !== undefined) elements.stage.setAttribute('data-style', style);
}

/** `matchMedia` is the window's unless given, for environments that lack it. */
export function createSettings(
  context: ShellContext,
  storage: Storage,
  matchMedia: MatchMedia | null = windowMatchMedia(context.elements.body.ownerDocument),
): Settings {
  return new PageSettings(context, storage, matchMedia);
}

class PageSettings implements Settings {
  private readonly elements: PageElements;
  private readonly state: PageState;
  private storedFlag = false;
  private preference: MediaQueryList | null = null;
  private readonly onPreferenceChange = (): void => this.applyReducedMotion();

  constructor(
    context: ShellContext,
    private readonly storage: Storage,
    private readonly matchMedia: MatchMedia | null,
  ) {
    this.elements = context.elements;
    this.state = context.state;
  }

  readControlSettings(): void {
    const { elements, storage } = this;
    elements.additionalCatalogs.checked = onUnlessFalse(storage.getItem(KEYS.additionalCatalogs));
    elements.motionMode.value = motionModeOf(storage.getItem(KEYS.motionMode));
    elements.expandedProvider.checked = onUnlessFalse(storage.getItem(KEYS.expandedProvider));
    elements.localLyrics.checked = onUnlessFalse(storage.getItem(KEYS.localLyrics));
    this.readSourceSwitches();
    this.state.settings.motionMode = motionModeOf(elements.motionMode.value);
    elements.translationMode.value = translationModeOf(storage.getItem(KEYS.translation));
    this.state.settings.translationMode = translationModeOf(elements.translationMode.value);
  }

  startReducedMotion(): void {
    this.storedFlag = onOnlyIfTrue(this.storage.getItem(KEYS.reducedMotion));
    this.preference = this.matchMedia?.(REDUCED_MOTION_QUERY) ?? null;
    this.preference?.addEventListener('change', this.onPreferenceChange);
    this.recompute();
  }

  storedPlayerMode(): string {
    return playerModeOf(this.storage.getItem(KEYS.playerMode));
  }

  readAmbience(artwork: ArtworkController): void {
    const { elements, storage } = this;
    elements.albumAmbience.checked = onOnlyIfTrue(storage.getItem(KEYS.albumAmbience));
    elements.ambienceStrength.value = String(ambienceStrengthOf(storage.getItem(KEYS.ambienceStrength)));
    this.readAmbienceControls();
    this.applyAmbience(artwork);
  }

  installHandlers(artwork: ArtworkController): void {
    const { elements, storage } = this;
    elements.accent.addEventListener('input', () => {
      this.setAccent(elements.accent.value);
      storage.setItem(KEYS.accent, elements.accent.value);
    });
    // Before the lookup's own handlers of these switches, which start a run that reads them.
    for (const input of [elements.expandedProvider, elements.additionalCatalogs, elements.localLyrics]) {
      input.addEventListener('change', () => this.readSourceSwitches());
    }
    elements.motion.addEventListener('change', () => {
      this.storedFlag = elements.motion.checked;
      storage.setItem(KEYS.reducedMotion, String(this.storedFlag));
      this.applyReducedMotion();
    });
    // Shown at once: the lines the renderers get follow the setting, with no new lookup.
    elements.translationMode.addEventListener('change', () => {
      this.state.settings.translationMode = translationModeOf(elements.translationMode.value);
      storage.setItem(KEYS.translation, this.state.settings.translationMode);
    });
    elements.motionMode.addEventListener('change', () => {
      this.state.settings.motionMode = motionModeOf(elements.motionMode.value);
      storage.setItem(KEYS.motionMode, elements.motionMode.value);
    });
    this.installAmbienceHandlers(artwork);
    for (const button of elements.styleButtons) {
      button.addEventListener('click', () => this.chooseStyle(button));
    }
  }

  applyStyleAndAccent(): void {
    const { elements, storage } = this;
    const preset = startStylePreset(storage.getItem(KEYS.style), storage.getItem(KEYS.fisheyeDefault));
    const button = elements.styleButtons.find((candidate) => candidate.dataset['style'] === preset);
    if (button !== undefined) this.chooseStyle(button);
    storage.setItem(KEYS.fisheyeDefault, 'true');
    const accent = storage.getItem(KEYS.accent);
    if (isAccent(accent)) {
      elements.accent.value = accent;
      this.setAccent(accent);
    }
  }

  applyReducedMotion(): void {
    const { elements, state } = this;
    this.recompute();
    elements.body.classList.toggle('reduce-motion', state.reducedMotion);
    // While the system asks for reduced motion the box is ticked again at once, whatever was stored.
    elements.motion.checked = state.reducedMotion;
  }

  reducedMotion(): boolean {
    return this.state.reducedMotion;
  }

  storePlayerMode(mode: string): void {
    this.storage.setItem(KEYS.playerMode, mode);
  }

  dispose(): void {
    this.preference?.removeEventListener('change', this.onPreferenceChange);
  }

  private recompute(): void {
    this.state.reducedMotion = this.storedFlag || (this.preference?.matches ?? false);
  }

  private installAmbienceHandlers(artwork: ArtworkController): void {
    const { elements, storage } = this;
    elements.albumAmbience.addEventListener('change', () => {
      storage.setItem(KEYS.albumAmbience, String(elements.albumAmbience.checked));
      this.readAmbienceControls();
      this.applyAmbience(artwork);
    });
    // On release only: storing while the slider is dragged would write dozens of values a second.
    elements.ambienceStrength.addEventListener('change', () => {
      storage.setItem(KEYS.ambienceStrength, elements.ambienceStrength.value);
      this.readAmbienceControls();
      this.applyAmbience(artwork);
    });
  }

  // The controls' own readings, so that a value the control adjusts (a colour in capitals, a
  // strength between steps) is in force exactly as shown.
  private readAmbienceControls(): void {
    const { elements, state } = this;
    state.settings.albumAmbience = elements.albumAmbience.checked;
    state.settings.ambienceStrength = Number(elements.ambienceStrength.value);
  }

  private readSourceSwitches(): void {
    const { elements, state } = this;
    state.settings.additionalCatalogs = elements.additionalCatalogs.checked;
    state.settings.expandedProvider = elements.expandedProvider.checked;
    state.settings.localLyrics = elements.localLyrics.checked;
  }

  private applyAmbience(artwork: ArtworkController): void {
    const { elements, state } = this;
    elements.ambienceStrength.disabled = !state.settings.albumAmbience;
    elements.ambienceValue.textContent = `${elements.ambienceStrength.value}%`;
    artwork.configure(state.settings.albumAmbience, state.settings.ambienceStrength / 100);
  }

  private chooseStyle(button: HTMLButtonElement): void {
    selectStylePreset(this.elements, button);
    const style = button.dataset['style'];
    if (isStylePreset(style)) this.state.settings.style = style;
    if (style !== undefined) this.storage.setItem(KEYS.style, style);
  }

  private setAccent(colour: string): void {
    this.elements.body.ownerDocument.documentElement.style.setProperty('--accent', colour);
    this.state.settings.accent = this.elements.accent.value;
  }
}
