import { describe, expect, it } from 'vitest';

import { extractPalette, type Palette } from './palette';

type Area = [count: number, red: number, green: number, blue: number, alpha?: number];

/** A 32 × 32 sample made of the areas in order, the rest transparent. */
function picture(...areas: Area[]): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(32 * 32 * 4);
  let offset = 0;
  for (const [count, red, green, blue, alpha = 255] of areas) {
    for (let i = 0; i < count; i += 1) {
      pixels.set([red, green, blue, alpha], offset);
      offset += 4;
    }
  }
  if (offset > pixels.length) throw new Error('more pixels than a 32 × 32 sample holds');
  return pixels;
}

const cases: Array<{ name: string; pixels: Uint8ClampedArray; palette: Palette | null }> = [
  { name: 'all pure white', pixels: picture([1024, 255, 255, 255]), palette: null },
  { name: 'all near black', pixels: picture([1024, 27, 20, 10]), palette: null },
  { name: 'all transparent', pixels: picture([1024, 200, 30, 30, 0]), palette: null },
  { name: 'all just too transparent', pixels: picture([1024, 200, 30, 30, 179]), palette: null },
  { name: 'all just too near white', pixels: picture([1024, 255, 240, 236]), palette: null },
  {
    name: 'the limits themselves count: alpha 180, brightest 28, darkest 235',
    pixels: picture([1, 28, 0, 0, 180], [1023, 0, 0, 0, 0]),
    palette: { primary: '28, 0, 0', secondary: '28, 0, 0' },
  },
  {
    name: 'one hue gives a secondary equal to the primary',
    pixels: picture([1024, 200, 40, 40]),
    palette: { primary: '200, 40, 40', secondary: '200, 40, 40' },
  },
  {
    name: 'a larger red area and a blue one',
    pixels: picture([600, 220, 30, 30], [424, 30, 40, 220]),
    palette: { primary: '220, 30, 30', secondary: '30, 40, 220' },
  },
  {
    name: 'a larger blue area and a red one',
    pixels: picture([300, 220, 30, 30], [724, 30, 40, 220]),
    palette: { primary: '30, 40, 220', secondary: '220, 30, 30' },
  },
  {
    name: 'a small vivid area outweighs a larger grey one',
    pixels: picture([500, 128, 128, 128], [200, 255, 0, 0]),
    palette: { primary: '255, 0, 0', secondary: '128, 128, 128' },
  },
  {
    name: 'equal scores keep the order met: blue first',
    pixels: picture([10, 0, 0, 200], [10, 200, 0, 0]),
    palette: { primary: '0, 0, 200', secondary: '200, 0, 0' },
  },
  {
    name: 'equal scores keep the order met: red first',
    pixels: picture([10, 200, 0, 0], [10, 0, 0, 200]),
    palette: { primary: '200, 0, 0', secondary: '0, 0, 200' },
  },
  {
    name: 'means are rounded with halves upwards',
    pixels: picture([1, 100, 41, 60], [1, 101, 40, 61]),
    palette: { primary: '101, 41, 61', secondary: '101, 41, 61' },
  },
  {
    name: 'a colour exactly 85 away is too close for the secondary',
    pixels: picture([20, 200, 0, 0], [10, 115, 0, 0]),
    palette: { primary: '200, 0, 0', secondary: '200, 0, 0' },
  },
  {
    name: 'a colour 86 away is far enough',
    pixels: picture([20, 200, 0, 0], [10, 114, 0, 0]),
    palette: { primary: '200, 0, 0', secondary: '114, 0, 0' },
  },
  {
    name: 'the secondary is the first far colour by score, not the farthest',
    pixels: picture([500, 220, 20, 20], [300, 220, 120, 20], [200, 20, 20, 220]),
    palette: { primary: '220, 20, 20', secondary: '220, 120, 20' },
  },
];

describe('extractPalette', () => {
  it.each(cases)('$name', ({ pixels, palette }) => {
    expect(extractPalette(pixels)).toEqual(palette);
  });

  it('averages every pixel of a group, not just the first', () => {
    // 192..223 on red share one group; the mean of 200 and 220 is 210.
    expect(extractPalette(picture([5, 200, 0, 0], [5, 220, 0, 0]))?.primary).toBe('210, 0, 0');
  });
});
