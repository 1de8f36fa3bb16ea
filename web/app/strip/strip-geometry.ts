/**
 * The lyric strip's place and size, kept between runs. The host decides whether a stored place
 * is still on a monitor; this side only keeps what is well formed.
 */
export const STRIP_GEOMETRY_KEY = 'mirl-strip-geometry';

export interface StripGeometry {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

const FIELDS = ['x', 'y', 'width', 'height'] as const;

/** A well-formed geometry from any value, or null: whole pixels, a positive size. */
export function asStripGeometry(value: unknown): StripGeometry | null {
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  const numbers = FIELDS.map((field) => record[field]);
  if (!numbers.every((number): number is number => typeof number === 'number' && Number.isSafeInteger(number))) return null;
  const [x, y, width, height] = numbers as [number, number, number, number];
  return width > 0 && height > 0 ? { x, y, width, height } : null;
}

/** The stored geometry, or null when none is stored or what is stored is damaged. */
export function readStripGeometry(storage: Pick<Storage, 'getItem'>): StripGeometry | null {
  try {
    const text = storage.getItem(STRIP_GEOMETRY_KEY);
    return text === null ? null : asStripGeometry(JSON.parse(text));
  } catch {
    return null;
  }
}

/** Keeps a geometry; a full or refused storage only loses the place, never the strip. */
export function storeStripGeometry(storage: Pick<Storage, 'setItem'>, geometry: StripGeometry): void {
  try {
    storage.setItem(STRIP_GEOMETRY_KEY, JSON.stringify(asStripGeometry(geometry)));
  } catch {
    // The strip opens at its default place next time.
  }
}
