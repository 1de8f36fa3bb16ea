import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { JSDOM } from 'jsdom';
import { afterEach, describe, expect, it } from 'vitest';

import {
  adoptFontStacks,
  currentFontStacks,
  fontStacks,
  FULL_FONT_STACKS,
  namedFaces,
  presentFaces,
  SYSTEM_FACES,
  type MeasuringContext,
  type SystemFace,
} from './font-families';
import { stageFont } from './stage-text';

/**
 * A context that lays text out the way a browser picks faces: the first
 * family of the font that is installed, each family with its own width per
 * letter. Generic families are always there.
 */
function fakeContext(installed: readonly string[], widths: Record<string, number> = {}): MeasuringContext {
  const perLetter = (family: string): number => widths[family] ?? 10 + family.length;
  const available = new Set([...installed, 'monospace', 'serif', 'sans-serif']);
  let font = '10px serif';
  return {
    get font() {
      return font;
    },
    set font(value: string) {
      font = value;
    },
    measureText(text: string) {
      const families = font
        .replace(/^\d+px /, '')
        .split(',')
        .map((family) => family.trim().replace(/^"|"$/g, ''));
      const face = families.find((family) => available.has(family)) ?? 'serif';
      return { width: text.length * perLetter(face) } as TextMetrics;
    },
  };
}

function styleSheetStack(name: string): string {
  const css = readFileSync(resolve(__dirname, '../styles/base.css'), 'utf8');
  const value = new RegExp(`${name}:([^;]*);`).exec(css)?.[1] ?? '';
  return value.replace(/'/g, '"').replace(/\s+/g, ' ').trim();
}

describe('fontStacks', () => {
  it('writes the stacks of the style sheet and the stage when every face exists', () => {
    expect(FULL_FONT_STACKS.text).toBe(styleSheetStack('--font-text'));
    expect(FULL_FONT_STACKS.display).toBe(styleSheetStack('--font-display'));
    expect(FULL_FONT_STACKS.line).toBe(styleSheetStack('--font-line'));
    expect(FULL_FONT_STACKS.stage).toBe('"Segoe UI Variable", "Segoe UI", "Inter Variable", "Mirl Symbols", sans-serif');
  });

  it.each<[string, SystemFace[], Partial<Record<'text' | 'display' | 'line' | 'stage', string>>]>([
    [
      'no face',
      [],
      {
        text: '"Inter Variable", "Mirl Symbols", Arial, sans-serif',
        display: '"Inter Variable", "Mirl Symbols", Arial, sans-serif',
        line: '"Inter Variable", "Mirl Symbols", Arial, sans-serif',
        stage: '"Inter Variable", "Mirl Symbols", sans-serif',
      },
    ],
    [
      'only Segoe UI',
      ['Segoe UI'],
      {
        text: '"Segoe UI", "Inter Variable", "Mirl Symbols", Arial, sans-serif',
        display: '"Segoe UI", "Inter Variable", "Mirl Symbols", Arial, sans-serif',
        stage: '"Segoe UI", "Inter Variable", "Mirl Symbols", sans-serif',
      },
    ],
    [
      'the variable text face without the display face',
      ['Segoe UI Variable Text', 'Segoe UI'],
      { display: '"Segoe UI Variable Text", "Segoe UI", "Inter Variable", "Mirl Symbols", Arial, sans-serif' },
    ],
  ])('keeps the order and drops what is missing: %s', (_, faces, expected) => {
    const stacks = fontStacks((face) => faces.includes(face));
    expect(stacks).toMatchObject(expected);
  });
});

describe('presentFaces', () => {
  it.each<[string, string[], Record<string, number>, SystemFace[]]>([
    ['none installed', [], {}, []],
    ['two installed', ['Segoe UI', 'Segoe UI Variable Text'], {}, ['Segoe UI Variable Text', 'Segoe UI']],
    ['an unrelated system face changes nothing', ['DejaVu Sans'], {}, []],
    // Measuring against one generic alone would call this face missing.
    ['a face as wide as the monospace one', ['Segoe UI'], { 'Segoe UI': 19, monospace: 19 }, ['Segoe UI']],
  ])('%s', (_, installed, widths, expected) => {
    expect([...presentFaces(fakeContext(installed, widths))].sort()).toEqual([...expected].sort());
  });
});

describe('namedFaces', () => {
  it('keeps only the faces the stacks know, whatever order they are named in', () => {
    expect([...namedFaces(['Segoe UI', 'Arial', 'Segoe UI Variable Display', 'segoe ui variable'])]).toEqual([
      'Segoe UI Variable Display',
      'Segoe UI',
    ]);
  });
});

describe('adoptFontStacks', () => {
  function pageWith(context: MeasuringContext | null): Document {
    const { document } = new JSDOM('<!doctype html><p>x</p>').window;
    const canvas = document.createElement('canvas');
    Object.defineProperty(canvas, 'getContext', { value: () => context });
    const create = document.createElement.bind(document);
    document.createElement = ((name: string) => (name === 'canvas' ? canvas : create(name))) as Document['createElement'];
    return document;
  }

  afterEach(() => {
    adoptFontStacks(pageWith(fakeContext(['Segoe UI Variable Display', 'Segoe UI Variable Text', 'Segoe UI Variable', 'Segoe UI'])));
  });

  it('gives the page and the stage stacks without the missing faces', () => {
    const document = pageWith(fakeContext(['Segoe UI']));
    adoptFontStacks(document);
    const root = document.documentElement.style;
    expect(root.getPropertyValue('--font-text')).toBe('"Segoe UI", "Inter Variable", "Mirl Symbols", Arial, sans-serif');
    expect(root.getPropertyValue('--font-display')).toBe('"Segoe UI", "Inter Variable", "Mirl Symbols", Arial, sans-serif');
    expect(root.getPropertyValue('--font-line')).toBe('"Segoe UI", "Inter Variable", "Mirl Symbols", Arial, sans-serif');
    expect(stageFont(40)).toBe('italic 750 40px "Segoe UI", "Inter Variable", "Mirl Symbols", sans-serif');
  });

  it('leaves the style sheet in charge where every face exists', () => {
    const document = pageWith(fakeContext(['Segoe UI Variable Display', 'Segoe UI Variable Text', 'Segoe UI Variable', 'Segoe UI']));
    expect(adoptFontStacks(document)).toEqual(FULL_FONT_STACKS);
    expect(document.documentElement.getAttribute('style')).toBeNull();
  });

  // Every combination of the four faces: what the host names gives the page
  // the very stacks that measuring the same installed faces gives.
  const combinations = Array.from({ length: 2 ** SYSTEM_FACES.length }, (_, bits) =>
    SYSTEM_FACES.filter((_face, index) => (bits & (1 << index)) !== 0),
  );

  it.each(combinations.map((faces) => [faces.join(' + ') || 'no face', faces] as const))(
    'takes the faces the host names as measuring finds them: %s',
    (_, faces) => {
      const measured = pageWith(fakeContext(faces));
      const expected = adoptFontStacks(measured);
      const expectedStyle = measured.documentElement.getAttribute('style');
      // No context at all: a page told by its host never measures.
      const named = pageWith(null);
      expect(adoptFontStacks(named, [...faces, 'DejaVu Sans'])).toEqual(expected);
      expect(named.documentElement.getAttribute('style')).toBe(expectedStyle);
      expect(currentFontStacks()).toEqual(expected);
    },
  );

  it('measures where the host names nothing', () => {
    const document = pageWith(fakeContext(['Segoe UI Variable Text']));
    expect(adoptFontStacks(document, null).text).toBe('"Segoe UI Variable Text", "Inter Variable", "Mirl Symbols", Arial, sans-serif');
  });

  it('keeps the full stacks without a 2D context', () => {
    const document = pageWith(null);
    expect(adoptFontStacks(document)).toEqual(FULL_FONT_STACKS);
    expect(currentFontStacks()).toEqual(FULL_FONT_STACKS);
    expect(document.documentElement.getAttribute('style')).toBeNull();
  });
});
