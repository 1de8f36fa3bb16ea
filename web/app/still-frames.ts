/**
 * When the frame loop may stop asking for frames. Every animation frame the
 * page asks for makes the web view run a rendering update and composite the
 * window, even when the frame changes nothing; for a paused track left open
 * for hours that is nearly all of the app's CPU. So once playback is still and
 * everything a frame reads has stayed the same for a few frames, the loop
 * rests until something wakes it (a poll, an event, new lyrics).
 */

/** Unchanged frames before resting: enough for observers that run after a frame to be drawn. */
export const FRAMES_BEFORE_REST = 10;

export class StillFrames {
  private readings: readonly unknown[] = [];
  private unchanged = 0;

  /** Called once per still frame with everything it read; answers whether the loop may rest after it. */
  mayRest(now: readonly unknown[]): boolean {
    if (sameReadings(now, this.readings)) {
      this.unchanged += 1;
    } else {
      this.readings = now;
      this.unchanged = 0;
    }
    return this.unchanged >= FRAMES_BEFORE_REST;
  }

  /** Playback moves, or something a frame does not read changed (a resize, a click): draw on. */
  disturb(): void {
    this.readings = [];
    this.unchanged = 0;
  }
}

function sameReadings(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}
