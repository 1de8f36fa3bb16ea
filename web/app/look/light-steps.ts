/**
 * The side lights' motion as key frames that hold each value for a step.
 *
 * Where WebKit composites on the CPU, a running transform animation puts each moving part on a
 * layer of its own and recomposites the page every frame, which cost more than the words on the
 * stage. The lights move a few pixels a second, so their sway and drift advance in steps
 * instead: each animation drives one registered custom property (a plain number the style sheet
 * turns into the same transform and opacity), which gives no layer, and its key frames sample
 * the eased curve a few times a second and hold each value until the next. All step lengths
 * divide the animations' delays, so every part steps in the same frame and the page repaints
 * the lights once per step.
 */

/** How often the ellipses' sway and the sparks' drift advance, per second. */
export const SWAY_STEPS_PER_SECOND = 4;
export const DRIFT_STEPS_PER_SECOND = 8;

export interface SteppedMotion {
  /** The animation's name in the style sheet. */
  name: string;
  /** The registered custom property it drives from 0 to 1. */
  property: string;
  /** The animation's duration in the style sheet. */
  seconds: number;
  stepsPerSecond: number;
}

export const SIDE_LIGHT_MOTIONS: readonly SteppedMotion[] = [
  { name: 'side-light-sway-outer', property: '--light-sway', seconds: 13, stepsPerSecond: SWAY_STEPS_PER_SECOND },
  { name: 'side-light-sway-inner', property: '--light-sway', seconds: 19, stepsPerSecond: SWAY_STEPS_PER_SECOND },
  { name: 'side-light-drift', property: '--light-drift', seconds: 17, stepsPerSecond: DRIFT_STEPS_PER_SECOND },
];

function cubic(t: number, first: number, second: number): number {
  const rest = 1 - t;
  return 3 * first * rest * rest * t + 3 * second * rest * t * t + t * t * t;
}

/** The style sheet's `ease-in-out`, cubic-bezier(0.42, 0, 0.58, 1), at progress `x` in [0, 1]. */
export function easeInOut(x: number): number {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // The curve's x rises monotonically with its parameter, so halving finds the parameter.
  let low = 0;
  let high = 1;
  for (let i = 0; i < 40; i += 1) {
    const middle = (low + high) / 2;
    if (cubic(middle, 0.42, 0.58) < x) low = middle;
    else high = middle;
  }
  return cubic((low + high) / 2, 0, 1);
}

/** Key frames that hold the eased value of each step, from 0 to 1 over the duration. */
export function steppedKeyframes(motion: SteppedMotion): string {
  const steps = Math.max(1, Math.round(motion.seconds * motion.stepsPerSecond));
  const frames: string[] = [];
  for (let step = 0; step <= steps; step += 1) {
    const offset = ((100 * step) / steps).toFixed(4);
    frames.push(`${offset}% { ${motion.property}: ${easeInOut(step / steps).toFixed(5)}; }`);
  }
  return `@keyframes ${motion.name} {\n${frames.join('\n')}\n}`;
}

export function sideLightKeyframes(): string {
  return SIDE_LIGHT_MOTIONS.map(steppedKeyframes).join('\n');
}
