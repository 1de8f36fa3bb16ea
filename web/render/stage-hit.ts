/**
 * Which drawn entry of the lyric stage lies under a point of its canvas. The
 * picture is the ink seen through the stage's shaders, so the point is carried
 * back through them: the ship's perspective, then the lens, to a spot of ink.
 */

/** Where one entry was drawn on the ink canvas: its centre, turn and scale, and its unscaled half size. */
export interface DrawnEntry {
  time: number;
  x: number;
  y: number;
  rotation: number;
  scale: number;
  halfWidth: number;
  halfHeight: number;
}

/** How far around its text an entry still takes a click, in its own unscaled pixels. */
const HIT_MARGIN = 12;
const EDGE_SLACK = 1e-3;

/**
 * The ink's texture coordinates (u to the right, v upwards, 0 to 1) shown at a
 * point of the stage canvas (x to the right, y downwards, 0 to 1); null where
 * the shaders show no ink.
 */
export function inkCoordinatesAt(x: number, y: number, lens: number, ship: number): { u: number; v: number } | null {
  const screenX = 2 * x - 1;
  const screenY = 1 - 2 * y;
  // The vertex shader maps the quad's (qx, qy) to ((qx + 0.13 s qy) / w, (1 - 0.10 s) qy / w) with
  // w = 1 + 0.24 s qy; texture coordinates run linearly across the quad, so invert that.
  const denominator = 1 - ship * 0.1 - ship * 0.24 * screenY;
  if (denominator <= 0) return null;
  const qy = screenY / denominator;
  const w = 1 + ship * qy * 0.24;
  const qx = screenX * w - ship * qy * 0.13;
  // A hair of slack, so a point on the quad's edge still counts as on it.
  if (Math.abs(qx) > 1 + EDGE_SLACK || Math.abs(qy) > 1 + EDGE_SLACK) return null;
  // The fragment shader's lens looks up the ink at p × (0.72 + 0.36 |p|²).
  const r = qx * qx + qy * qy;
  const m = 1 + lens * (0.72 + 0.36 * r - 1);
  const u = 0.5 + 0.5 * qx * m;
  const v = 0.5 + 0.5 * qy * m;
  if (u < -EDGE_SLACK || u > 1 + EDGE_SLACK || v < -EDGE_SLACK || v > 1 + EDGE_SLACK) return null;
  return { u: Math.min(1, Math.max(0, u)), v: Math.min(1, Math.max(0, v)) };
}

/** The time of the entry drawn at an ink pixel, the nearest one where boxes overlap; undefined for none. */
export function entryTimeAt(drawn: readonly DrawnEntry[], inkX: number, inkY: number): number | undefined {
  let best: { time: number; distance: number } | undefined;
  for (const entry of drawn) {
    const dx = inkX - entry.x;
    const dy = inkY - entry.y;
    const cos = Math.cos(-entry.rotation);
    const sin = Math.sin(-entry.rotation);
    const scale = Math.max(entry.scale, 1e-6);
    const localX = (dx * cos - dy * sin) / scale;
    const localY = (dx * sin + dy * cos) / scale;
    if (Math.abs(localX) > entry.halfWidth + HIT_MARGIN || Math.abs(localY) > entry.halfHeight + HIT_MARGIN) continue;
    const distance = Math.hypot(dx, dy);
    if (best === undefined || distance < best.distance) best = { time: entry.time, distance };
  }
  return best?.time;
}
