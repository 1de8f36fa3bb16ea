/**
 * How stored setting texts read at start. Anything outside a setting's set
 * counts as its default; nothing here rewrites what is stored.
 */
import type { TranslationMode } from '../../lyrics/translations';

export const STORAGE_KEYS = {
  accent: 'mirl-accent',
  additionalCatalogs: 'mirl-additional-catalogs',
  albumAmbience: 'mirl-album-ambience',
  ambienceStrength: 'mirl-ambience-strength',
  expandedProvider: 'mirl-expanded-provider',
  fisheyeDefault: 'mirl-fisheye-default',
  localLyrics: 'mirl-local-lyrics',
  motionMode: 'mirl-motion-mode',
  playerMode: 'mirl-player-mode',
  reducedMotion: 'mirl-reduced-motion',
  style: 'mirl-style',
  translation: 'mirl-translation',
} as const;

export const STYLE_PRESETS = ['ship', 'lens', 'lens-visual', 'visual'] as const;
export type StylePreset = (typeof STYLE_PRESETS)[number];
export const DEFAULT_STYLE: StylePreset = 'lens-visual';

export type MotionMode = 'adaptive' | 'calm';

export const TRANSLATION_MODES = ['off', 'translation', 'romanisation', 'both'] as const satisfies readonly TranslationMode[];

/** The colour input's value until the user or storage gives another. */
export const DEFAULT_ACCENT = '#a5cee8';

/** The ambience strength in percent: the slider's range and its value when nothing is stored. */
export const STRENGTH = { min: 10, max: 60, initial: 35 } as const;

/** The settings as the controls hold them: what the frame, the renderers and the lookup go by. */
export interface SettingsInForce {
  style: StylePreset;
  /** "#rrggbb" as the colour input gives it. */
  accent: string;
  motionMode: MotionMode;
  albumAmbience: boolean;
  /** Percent, as the slider holds it. */
  ambienceStrength: number;
  expandedProvider: boolean;
  additionalCatalogs: boolean;
  localLyrics: boolean;
  /** Which of a line's translation and romanisation show under it. */
  translationMode: TranslationMode;
}

/** What holds before the stored settings are read: each setting's value when none is stored. */
export function defaultSettings(): SettingsInForce {
  return {
    style: DEFAULT_STYLE,
    accent: DEFAULT_ACCENT,
    motionMode: 'adaptive',
    albumAmbience: false,
    ambienceStrength: STRENGTH.initial,
    expandedProvider: true,
    additionalCatalogs: true,
    localLyrics: true,
    translationMode: 'translation',
  };
}

/** Switches that widen the lyric search are on unless explicitly stored off. */
export function onUnlessFalse(stored: string | null): boolean {
  return stored !== 'false';
}

/** Switches that change the look are off unless explicitly stored on. */
export function onOnlyIfTrue(stored: string | null): boolean {
  return stored === 'true';
}

export function translationModeOf(stored: string | null): TranslationMode {
  return TRANSLATION_MODES.find((mode) => mode === stored) ?? 'translation';
}

export function motionModeOf(stored: string | null): MotionMode {
  return stored === 'calm' ? 'calm' : 'adaptive';
}

/** An empty text names no player, so it means automatic too. */
export function playerModeOf(stored: string | null): string {
  return stored === null || stored === '' ? 'auto' : stored;
}

/** Read as a number the way the slider would; an empty text reads as 0 and so becomes the minimum. */
export function ambienceStrengthOf(stored: string | null): number {
  const value = stored === null ? STRENGTH.initial : Number(stored);
  if (!Number.isFinite(value)) return STRENGTH.initial;
  return Math.min(STRENGTH.max, Math.max(STRENGTH.min, value));
}

/** Only the full "#rrggbb" form, which is all a colour input can take as its value. */
export function isAccent(stored: string | null): stored is string {
  return stored !== null && /^#[0-9a-f]{6}$/i.test(stored);
}

export function isStylePreset(value: string | null | undefined): value is StylePreset {
  return (STYLE_PRESETS as readonly (string | null | undefined)[]).includes(value);
}

/**
 * The preset shown at start. Until the migration flag is written, a profile
 * starts with the default whatever an older page stored, so every profile
 * meets the default look once; afterwards the stored choice holds.
 */
export function startStylePreset(stored: string | null, migrated: string | null): StylePreset {
  return migrated === 'true' && isStylePreset(stored) ? stored : DEFAULT_STYLE;
}
