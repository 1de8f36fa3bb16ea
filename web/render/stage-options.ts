/**
 * The settings a stage drawing follows besides the lines and the time. The
 * stage builds them once per frame and hands them on whole, so every step of
 * a drawing reads the same values by name.
 */

export interface StageOptions {
  /** The style preset: "ship", "lens", "lens-visual" or "visual". */
  readonly style: string;
  /** The user's "Reduce motion" or the system's reduced-motion preference. */
  readonly reducedMotion: boolean;
  /** The accent colour: "#" and six hexadecimal digits. */
  readonly colour: string;
  /** The followed session's id, title and artist: each track's phrases take their shapes from it. */
  readonly variationKey: string;
  /** The motion mode: true for "adaptive", false for "calm". */
  readonly adaptive: boolean;
  /** The page is fullscreen (the body's class `immersive`). */
  readonly immersive: boolean;
}

export function sameOptions(a: StageOptions, b: StageOptions): boolean {
  return (
    a.style === b.style &&
    a.reducedMotion === b.reducedMotion &&
    a.colour === b.colour &&
    a.variationKey === b.variationKey &&
    a.adaptive === b.adaptive &&
    a.immersive === b.immersive
  );
}
