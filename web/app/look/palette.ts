/**
 * The two ambience colours of an artwork, taken from a small sample of its
 * pixels. Pure: the caller does the drawing and reading back.
 */

/** Two colours, each "r, g, b" with whole numbers 0 to 255, ready for rgb() or rgba(). */
export interface Palette {
  primary: string;
  secondary: string;
}

// Pixels this transparent, this dark or this near white say nothing about the artwork's colour.
const MIN_ALPHA = 180;
const MIN_BRIGHTEST_CHANNEL = 28;
const MAX_DARKEST_CHANNEL = 235;
// Far enough apart in RGB space that the two glows read as different colours.
const MIN_SECONDARY_DISTANCE = 85;

interface Bucket {
  red: number;
  green: number;
  blue: number;
  count: number;
  score: number;
}

type Colour = readonly [number, number, number];

/**
 * The palette of an RGBA picture (four bytes a pixel, row by row), or null when
 * no pixel is opaque and coloured enough. Pixels are grouped by the top three
 * bits of each channel; a group weighs by how many pixels it has and how
 * saturated they are, so a small vivid area can outweigh a large grey one.
 */
export function extractPalette(pixels: ArrayLike<number>): Palette | null {
  const buckets = new Map<number, Bucket>();
  const pixelCount = Math.floor(pixels.length / 4);
  for (let pixel = 0; pixel < pixelCount; pixel += 1) {
    const offset = pixel * 4;
    const red = pixels[offset] ?? 0;
    const green = pixels[offset + 1] ?? 0;
    const blue = pixels[offset + 2] ?? 0;
    const alpha = pixels[offset + 3] ?? 0;
    if (alpha < MIN_ALPHA) continue;
    const max = Math.max(red, green, blue);
    const min = Math.min(red, green, blue);
    if (max < MIN_BRIGHTEST_CHANNEL || min > MAX_DARKEST_CHANNEL) continue;
    const index = Math.floor(red / 32) * 64 + Math.floor(green / 32) * 8 + Math.floor(blue / 32);
    let bucket = buckets.get(index);
    if (bucket === undefined) {
      bucket = { red: 0, green: 0, blue: 0, count: 0, score: 0 };
      buckets.set(index, bucket);
    }
    bucket.red += red;
    bucket.green += green;
    bucket.blue += blue;
    bucket.count += 1;
    bucket.score += 0.2 + (max - min) / 255;
  }
  // The map keeps first-met order and the sort is stable, so equal scores keep that order.
  const colours: Colour[] = [...buckets.values()]
    .sort((a, b) => b.score - a.score)
    .map((bucket) => [bucket.red / bucket.count, bucket.green / bucket.count, bucket.blue / bucket.count]);
  const primary = colours[0];
  if (primary === undefined) return null;
  const secondary = colours.find((colour) => distance(colour, primary) > MIN_SECONDARY_DISTANCE) ?? primary;
  return { primary: channelText(primary), secondary: channelText(secondary) };
}

function distance(a: Colour, b: Colour): number {
  return Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

function channelText(colour: Colour): string {
  // Math.round takes halves upwards for these positive means.
  return colour.map((channel) => Math.round(channel)).join(', ');
}
