/** Pure rules of the album ambience: how strong its glow may be, and how it is drawn. */
import { STRENGTH } from '../settings/setting-values';
import type { Palette } from './palette';

/** The ambience's strength is an opacity fraction kept to a range where the glow neither vanishes nor glares. */
export function clampStrength(strength: number): number {
  return Math.min(STRENGTH.max / 100, Math.max(STRENGTH.min / 100, strength));
}

/** The stage glow: the primary colour low on the left, the secondary, a little fainter, high on the right. */
export function ambienceBackground(palette: Palette, strength: number): string {
  return (
    `radial-gradient(ellipse at 8% 62%,rgba(${palette.primary},${strength}),transparent 58%),` +
    `radial-gradient(ellipse at 95% 25%,rgba(${palette.secondary},${strength * 0.85}),transparent 58%)`
  );
}
