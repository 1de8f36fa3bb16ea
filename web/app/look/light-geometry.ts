/**
 * Where the side lights' parts lie, as the style sheet lays them out and moves them: plain
 * affine maths on the computed values of their boxes, so the canvas that paints them can put
 * each part exactly where the element would have been painted.
 */

/** A 2D affine map, as CSS writes it: x' = a·x + c·y + e, y' = b·x + d·y + f. */
export interface Affine {
  a: number;
  b: number;
  c: number;
  d: number;
  e: number;
  f: number;
}

export const IDENTITY: Affine = { a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 };

/** `first` after `second`: a point goes through `second`, then `first`. */
export function multiply(first: Affine, second: Affine): Affine {
  return {
    a: first.a * second.a + first.c * second.b,
    b: first.b * second.a + first.d * second.b,
    c: first.a * second.c + first.c * second.d,
    d: first.b * second.c + first.d * second.d,
    e: first.a * second.e + first.c * second.f + first.e,
    f: first.b * second.e + first.d * second.f + first.f,
  };
}

export function translation(x: number, y: number): Affine {
  return { ...IDENTITY, e: x, f: y };
}

export function scaling(factor: number): Affine {
  return { ...IDENTITY, a: factor, d: factor };
}

export function apply(map: Affine, x: number, y: number): [number, number] {
  return [map.a * x + map.c * y + map.e, map.b * x + map.d * y + map.f];
}

/** The map without its translation, applied to a vector. */
export function applyLinear(map: Affine, x: number, y: number): [number, number] {
  return [map.a * x + map.c * y, map.b * x + map.d * y];
}

/** How much the map scales areas, as one length factor. */
export function lengthScale(map: Affine): number {
  return Math.sqrt(Math.abs(map.a * map.d - map.b * map.c));
}

const NUMBER = /[-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/gi;

function numbers(text: string): number[] {
  return (text.match(NUMBER) ?? []).map(Number);
}

/**
 * A computed `transform`: "none", "matrix(a, b, c, d, e, f)", or a "matrix3d(…)" whose 2D part
 * is taken (the lights turn only in the plane).
 */
export function parseTransform(text: string): Affine {
  const trimmed = text.trim();
  if (trimmed === '' || trimmed === 'none') return IDENTITY;
  const values = numbers(trimmed.slice(trimmed.indexOf('(') + 1));
  const at = (index: number, otherwise: number): number => values[index] ?? otherwise;
  if (trimmed.startsWith('matrix3d(') && values.length === 16) {
    return { a: at(0, 1), b: at(1, 0), c: at(4, 0), d: at(5, 1), e: at(12, 0), f: at(13, 0) };
  }
  if (trimmed.startsWith('matrix(') && values.length === 6) {
    return { a: at(0, 1), b: at(1, 0), c: at(2, 0), d: at(3, 1), e: at(4, 0), f: at(5, 0) };
  }
  throw new Error(`Unreadable transform: ${text}`);
}

/** A computed length in px, such as "-70.28px"; "auto" and the like read as 0. */
export function pixels(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}

/** A computed `transform-origin`, "95px 189px" or with a third (z) length. */
export function parseOrigin(text: string): [number, number] {
  const [x = 0, y = 0] = text.trim().split(/\s+/).map(pixels);
  return [x, y];
}

/** What of an element's computed style places its box inside its containing block. */
export interface PlacedBox {
  left: number;
  top: number;
  width: number;
  height: number;
  transform: Affine;
  origin: [number, number];
  opacity: number;
}

/** The map from a box's own coordinates to its containing block's: its place, then its transform about its origin. */
export function boxMap(box: PlacedBox): Affine {
  const [x, y] = box.origin;
  return multiply(
    translation(box.left + x, box.top + y),
    multiply(box.transform, translation(-x, -y)),
  );
}

/** One painted part in the lights' container: its box size, the map into the container and its opacity with its ancestors'. */
export interface LightPart {
  kind: 'ellipse' | 'spark';
  width: number;
  height: number;
  map: Affine;
  opacity: number;
}

/** The part whose boxes run from the outermost ancestor inside the container down to the part itself. */
export function partOf(kind: LightPart['kind'], chain: readonly PlacedBox[]): LightPart {
  let map = IDENTITY;
  let opacity = 1;
  for (const box of chain) {
    map = multiply(map, boxMap(box));
    opacity *= box.opacity;
  }
  const last = chain.at(-1);
  return { kind, width: last?.width ?? 0, height: last?.height ?? 0, map, opacity };
}

/**
 * How far past a part's centre its painting can reach sideways, whatever step of its motion it
 * is at: its box's half diagonal at up to 1.25 times the size (the sway widens the arcs by at
 * most 1.08), and the outer glow (14 px across, blurred by 38 px) beyond.
 */
export const GLOW_REACH_PX = 14 + 3 * 19;
const SWAY_SCALE_BOUND = 1.25;

function partReach(part: LightPart): number {
  const halfDiagonal = Math.hypot(part.width, part.height) / 2;
  return (halfDiagonal + GLOW_REACH_PX) * SWAY_SCALE_BOUND * Math.max(1, lengthScale(part.map));
}

/** The columns of the container, whole pixels within it, that one side's parts can paint. */
export function paintedBand(parts: readonly LightPart[], containerWidth: number): { left: number; width: number } {
  let low = Number.POSITIVE_INFINITY;
  let high = Number.NEGATIVE_INFINITY;
  for (const part of parts) {
    const [x] = apply(part.map, part.width / 2, part.height / 2);
    const reach = partReach(part);
    low = Math.min(low, x - reach);
    high = Math.max(high, x + reach);
  }
  const left = Math.max(0, Math.floor(low));
  const right = Math.min(Math.ceil(containerWidth), Math.ceil(high));
  return right > left ? { left, width: right - left } : { left: 0, width: 0 };
}

/** A text that changes whenever what the parts paint changes, to skip repainting a step that moved nothing. */
export function partsKey(parts: readonly LightPart[], colours: readonly string[]): string {
  const round = (value: number): string => value.toFixed(3);
  const partText = (part: LightPart): string =>
    [part.kind, part.width, part.height, ...Object.values(part.map), part.opacity].map((value) =>
      typeof value === 'number' ? round(value) : value,
    ).join(',');
  return [...parts.map(partText), ...colours].join(';');
}
