/**
 * The user's settings: read once at start into the controls, written back the
 * moment a control changes, and the look that follows from them (accent,
 * style preset, reduced motion, album ambience). After start the controls are
 * the truth and storage follows them.
 */
import { selectStylePreset } from '../../render/style-presets';
import type { ArtworkController, Settings, ShellContext } from '../seams';
import {
  STORAGE_KEYS as KEYS,
  ambienceStrengthOf,
  isAccent,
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

/** `matchMedia` is the window's unless given, for environments that lack it. */
export function createSettings(
  context: ShellContext,
  storage: Storage,
  matchMedia: MatchMedia | null = windowMatchMedia(context.elements.body.ownerDocument),
): Settings {
  const { elements } = context;
  const root = elements.body.ownerDocument.documentElement;
  let storedFlag = false;
  let preference: MediaQueryList | null = null;
  let reduced = false;

  const recompute = (): void => {
    reduced = storedFlag || (preference?.matches ?? false);
  };

  const applyReducedMotion = (): void => {
    recompute();
    elements.body.classList.toggle('reduce-motion', reduced);
    // While the system asks for reduced motion the box is ticked again at once, whatever was stored.
    elements.motion.checked = reduced;
  };
  const onPreferenceChange = (): void => applyReducedMotion();

  const applyAmbience = (artwork: ArtworkController): void => {
    const on = elements.albumAmbience.checked;
    elements.ambienceStrength.disabled = !on;
    elements.ambienceValue.textContent = `${elements.ambienceStrength.value}%`;
    artwork.configure(on, Number(elements.ambienceStrength.value) / 100);
  };

  const chooseStyle = (button: HTMLButtonElement): void => {
    selectStylePreset(elements, button);
    const style = button.dataset['style'];
    if (style !== undefined) storage.setItem(KEYS.style, style);
  };

  const setAccent = (colour: string): void => {
    root.style.setProperty('--accent', colour);
  };

  return {
    readControlSettings() {
      elements.additionalCatalogs.checked = onUnlessFalse(storage.getItem(KEYS.additionalCatalogs));
      elements.motionMode.value = motionModeOf(storage.getItem(KEYS.motionMode));
      elements.expandedProvider.checked = onUnlessFalse(storage.getItem(KEYS.expandedProvider));
      elements.localLyrics.checked = onUnlessFalse(storage.getItem(KEYS.localLyrics));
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
      applyAmbience(artwork);
    },

    installHandlers(artwork) {
      elements.accent.addEventListener('input', () => {
        setAccent(elements.accent.value);
        storage.setItem(KEYS.accent, elements.accent.value);
      });
      elements.motion.addEventListener('change', () => {
        storedFlag = elements.motion.checked;
        storage.setItem(KEYS.reducedMotion, String(storedFlag));
        applyReducedMotion();
      });
      elements.motionMode.addEventListener('change', () => {
        storage.setItem(KEYS.motionMode, elements.motionMode.value);
      });
      elements.albumAmbience.addEventListener('change', () => {
        storage.setItem(KEYS.albumAmbience, String(elements.albumAmbience.checked));
        applyAmbience(artwork);
      });
      // On release only: storing while the slider is dragged would write dozens of values a second.
      elements.ambienceStrength.addEventListener('change', () => {
        storage.setItem(KEYS.ambienceStrength, elements.ambienceStrength.value);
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
        setAccent(accent);
        elements.accent.value = accent;
      }
    },

    applyReducedMotion,

    reducedMotion() {
      return reduced;
    },

    storePlayerMode(mode) {
      storage.setItem(KEYS.playerMode, mode);
    },

    dispose() {
      preference?.removeEventListener('change', onPreferenceChange);
    },
  };
}
