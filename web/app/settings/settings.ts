/**
 * The user's settings: read once at start into the controls, written back the
 * moment a control changes, and the look that follows from them (accent,
 * style preset, reduced motion, album ambience). After start each control
 * writes what it holds into the page state, and storage follows.
 */
import type { PageElements } from '../page/page-elements';
import type { ArtworkController, Settings, ShellContext } from '../seams';
import {
  STORAGE_KEYS as KEYS,
  ambienceStrengthOf,
  isAccent,
  isStylePreset,
  motionModeOf,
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
  const { elements, state } = context;
  const { settings } = state;
  const root = elements.body.ownerDocument.documentElement;
  let storedFlag = false;
  let preference: MediaQueryList | null = null;

  const recompute = (): void => {
    state.reducedMotion = storedFlag || (preference?.matches ?? false);
  };

  const applyReducedMotion = (): void => {
    recompute();
    elements.body.classList.toggle('reduce-motion', state.reducedMotion);
    // While the system asks for reduced motion the box is ticked again at once, whatever was stored.
    elements.motion.checked = state.reducedMotion;
  };
  const onPreferenceChange = (): void => applyReducedMotion();

  // The controls' own readings, so that a value the control adjusts (a colour in capitals, a
  // strength between steps) is in force exactly as shown.
  const readAmbienceControls = (): void => {
    settings.albumAmbience = elements.albumAmbience.checked;
    settings.ambienceStrength = Number(elements.ambienceStrength.value);
  };

  const applyAmbience = (artwork: ArtworkController): void => {
    elements.ambienceStrength.disabled = !settings.albumAmbience;
    elements.ambienceValue.textContent = `${elements.ambienceStrength.value}%`;
    artwork.configure(settings.albumAmbience, settings.ambienceStrength / 100);
  };

  const chooseStyle = (button: HTMLButtonElement): void => {
    selectStylePreset(elements, button);
    const style = button.dataset['style'];
    if (isStylePreset(style)) settings.style = style;
    if (style !== undefined) storage.setItem(KEYS.style, style);
  };

  const setAccent = (colour: string): void => {
    root.style.setProperty('--accent', colour);
    settings.accent = elements.accent.value;
  };

  const readSourceSwitches = (): void => {
    settings.additionalCatalogs = elements.additionalCatalogs.checked;
    settings.expandedProvider = elements.expandedProvider.checked;
  };

  return {
    readControlSettings() {
      elements.additionalCatalogs.checked = onUnlessFalse(storage.getItem(KEYS.additionalCatalogs));
      elements.motionMode.value = motionModeOf(storage.getItem(KEYS.motionMode));
      elements.expandedProvider.checked = onUnlessFalse(storage.getItem(KEYS.expandedProvider));
      readSourceSwitches();
      settings.motionMode = motionModeOf(elements.motionMode.value);
    },

    startReducedMotion() {
      storedFlag = onOnlyIfTrue(storage.getItem(KEYS.reducedMotion));
      preference = matchMedia?.(REDUCED_MOTION_QUERY) ?? null;
      preference?.addEventListener('change', onPreferenceChange);
      recompute();
    },

    storedPlayerMode() {
      return playerModeOf(storage.getItem(KEYS.playerMode));
    },

    readAmbience(artwork) {
      elements.albumAmbience.checked = onOnlyIfTrue(storage.getItem(KEYS.albumAmbience));
      elements.ambienceStrength.value = String(ambienceStrengthOf(storage.getItem(KEYS.ambienceStrength)));
      readAmbienceControls();
      applyAmbience(artwork);
    },

    installHandlers(artwork) {
      elements.accent.addEventListener('input', () => {
        setAccent(elements.accent.value);
        storage.setItem(KEYS.accent, elements.accent.value);
      });
      // Before the lookup's own handlers of these switches, which start a run that reads them.
      for (const input of [elements.expandedProvider, elements.additionalCatalogs]) {
        input.addEventListener('change', readSourceSwitches);
      }
      elements.motion.addEventListener('change', () => {
        storedFlag = elements.motion.checked;
        storage.setItem(KEYS.reducedMotion, String(storedFlag));
        applyReducedMotion();
      });
      elements.motionMode.addEventListener('change', () => {
        settings.motionMode = motionModeOf(elements.motionMode.value);
        storage.setItem(KEYS.motionMode, elements.motionMode.value);
      });
      elements.albumAmbience.addEventListener('change', () => {
        storage.setItem(KEYS.albumAmbience, String(elements.albumAmbience.checked));
        readAmbienceControls();
        applyAmbience(artwork);
      });
      // On release only: storing while the slider is dragged would write dozens of values a second.
      elements.ambienceStrength.addEventListener('change', () => {
        storage.setItem(KEYS.ambienceStrength, elements.ambienceStrength.value);
        readAmbienceControls();
        applyAmbience(artwork);
      });
      for (const button of elements.styleButtons) {
        button.addEventListener('click', () => chooseStyle(button));
      }
    },

    applyStyleAndAccent() {
      const preset = startStylePreset(storage.getItem(KEYS.style), storage.getItem(KEYS.fisheyeDefault));
      const button = elements.styleButtons.find((candidate) => candidate.dataset['style'] === preset);
      if (button !== undefined) chooseStyle(button);
      storage.setItem(KEYS.fisheyeDefault, 'true');
      const accent = storage.getItem(KEYS.accent);
      if (isAccent(accent)) {
        elements.accent.value = accent;
        setAccent(accent);
      }
    },

    applyReducedMotion,

    reducedMotion() {
      return state.reducedMotion;
    },

    storePlayerMode(mode) {
      storage.setItem(KEYS.playerMode, mode);
    },

    dispose() {
      preference?.removeEventListener('change', onPreferenceChange);
    },
  };
}
