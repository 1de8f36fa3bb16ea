import { describe, expect, test } from 'vitest';
import type { LyricLine } from '../lyrics/model';
import {
  animatedIndex,
  blendedOffset,
  canDrawNow,
  entryOffset,
  entryScale,
  expandStageEntries,
  inkHeightFor,
  isShortEntry,
  isSounding,
  nextFrameSlot,
  orbitPhase,
  orbitRuns,
  phraseBlend,
  phraseStart,
  phraseVariation,
  redrawKey,
  splitRows,
  stageLabel,
  styleUniforms,
  symbolFor,
  visibleWindow,
  type RedrawKeyParts,
  type StageEntry,
  type VariationFamily,
} from './stage-math';
import type { StageOptions } from './stage-options';

const SLOT = 1000 / 60;

/** Options of a windowed, adaptive stage in full motion, with some changed. */
function options(over: Partial<StageOptions> = {}): StageOptions {
  return { style: 'lens', reducedMotion: false, colour: '#a5cee8', variationKey: 'id|title|artist', adaptive: true, immersive: false, ...over };
}

function word(time: number, text: string, end?: number): { time: number; text: string; end?: number } {
  return end === undefined ? { time, text } : { time, text, end };
}

function entry(time: number, end?: number, extra: Partial<StageEntry> = {}): StageEntry {
  return { text: 'x', time, phrase: 0, featured: false, ...(end === undefined ? {} : { end }), ...extra };
}

describe('expandStageEntries', () => {
  test('a line without words becomes one whole-line entry with its own times', () => {
    const lines: LyricLine[] = [{ time: 2, end: 5, text: 'no words here' }, { time: 6, text: 'empty', words: [] }];
    expect(expandStageEntries(lines)).toEqual([
      { text: 'no words here', time: 2, end: 5, phrase: 0, featured: false, line: true },
      { text: 'empty', time: 6, phrase: 1, featured: false, line: true },
    ]);
  });

  test('words become entries of their line, sorted by time with list order kept on ties', () => {
    const lines: LyricLine[] = [
      { time: 0, text: 'a b', words: [word(0, 'a', 1), word(3, 'b', 4)] },
      { time: 2, text: 'c d', words: [word(2, 'c', 3), word(3, 'd', 3.5)] },
    ];
    const entries = expandStageEntries(lines);
    expect(entries.map((e) => [e.text, e.phrase])).toEqual([
      ['a', 0],
      ['c', 1],
      ['b', 0],
      ['d', 1],
    ]);
    expect(entries.every((e) => e.line === undefined)).toBe(true);
  });

  // Durations of the words of one line; which one (by index) is featured.
  const featureCases: { name: string; phrase: number; durations: (number | undefined)[]; featured: number }[] = [
    { name: 'the longest word above 0.85 s on line 1', phrase: 1, durations: [0.5, 1.2, 0.9], featured: 1 },
    { name: 'the first of two equally long words', phrase: 1, durations: [0.3, 1.2, 1.2], featured: 1 },
    { name: 'none when every word lasts 0.85 s or less', phrase: 1, durations: [0.85, 0.5], featured: -1 },
    { name: 'a word without end counts 0 s', phrase: 1, durations: [undefined, 0.9], featured: 1 },
    { name: 'none on line 0', phrase: 0, durations: [2, 0.5], featured: -1 },
    { name: 'none on line 2', phrase: 2, durations: [2, 0.5], featured: -1 },
    { name: 'line 4 has one (remainder 1)', phrase: 4, durations: [0.5, 2], featured: 1 },
  ];
  test.each(featureCases)('featured word: $name', ({ phrase, durations, featured }) => {
    const lines: LyricLine[] = [];
    for (let p = 0; p <= phrase; p += 1) {
      const start = p * 100;
      const words =
        p === phrase
          ? durations.map((d, i) => word(start + i * 10, `w${i}`, d === undefined ? undefined : start + i * 10 + d))
          : [word(start, 'filler', start + 0.1)];
      lines.push({ time: start, text: 'line', words });
    }
    const entries = expandStageEntries(lines).filter((e) => e.phrase === phrase);
    expect(entries.map((e) => e.featured)).toEqual(durations.map((_, i) => i === featured));
  });
});

describe('entryScale', () => {
  const e = entry(10, 11);
  const cases: { name: string; at: StageEntry; time: number; reduced?: boolean; fallback?: number; scale: number }[] = [
    { name: 'before the start', at: e, time: 9.99, scale: 1 },
    { name: 'at the start', at: e, time: 10, scale: 1 },
    { name: 'half way up the 0.12 s rise (ease-out cubic)', at: e, time: 10.06, scale: 1 + 0.3 * 0.875 },
    { name: 'top of the rise', at: e, time: 10.12, scale: 1.3 },
    { name: 'plateau', at: e, time: 10.7, scale: 1.3 },
    { name: 'at the end', at: e, time: 11, scale: 1.3 },
    { name: 'half way down the 0.14 s fall (smoothstep)', at: e, time: 11.07, scale: 1.15 },
    { name: 'after the fall', at: e, time: 11.14, scale: 1 },
    { name: 'no end: the next start ends it', at: entry(10), time: 12.07, fallback: 12, scale: 1.15 },
    { name: 'no end, last entry: stays up', at: entry(10), time: 500, scale: 1.3 },
    { name: 'own end wins over the fallback', at: e, time: 11.14, fallback: 20, scale: 1 },
    { name: 'reduced motion while sounding', at: e, time: 10.01, reduced: true, scale: 1.25 },
    { name: 'reduced motion at the end', at: e, time: 11, reduced: true, scale: 1 },
    { name: 'reduced motion before the start', at: e, time: 9, reduced: true, scale: 1 },
  ];
  test.each(cases)('$name', ({ at, time, reduced, fallback, scale }) => {
    expect(entryScale(at, time, reduced ?? false, fallback)).toBeCloseTo(scale, 10);
  });
});

describe('animatedIndex', () => {
  const spaced = [entry(0), entry(1), entry(1.04), entry(1.24)];
  const cases: { name: string; current: number; time: number; reduced?: boolean; index: number }[] = [
    { name: 'before the first entry', current: -1, time: -5, index: -1 },
    { name: 'reduced motion jumps', current: 1, time: 1, reduced: true, index: 1 },
    { name: 'rests on the previous entry at the switch', current: 1, time: 1, index: 0 },
    // gap 1 s: 0.7 s, clamped to 0.24 s; half way a = 0.5.
    { name: 'long gap: 0.24 s switch, half way', current: 0, time: 0.12, index: -0.125 },
    { name: 'long gap: settled after 0.24 s', current: 0, time: 0.24, index: 0 },
    // gap 0.04 s: 0.028 s, clamped up to 0.035 s.
    { name: 'short gap: 0.035 s switch, half way', current: 1, time: 1.0175, index: 1 - 0.125 },
    { name: 'short gap: settled after 0.035 s', current: 1, time: 1.035, index: 1 },
    // gap 0.2 s: 0.14 s unclamped.
    { name: 'middle gap: 0.7 of it', current: 2, time: 1.04 + 0.07, index: 2 - 0.125 },
    { name: 'last entry: 0.24 s', current: 3, time: 1.24 + 0.12, index: 3 - 0.125 },
  ];
  test.each(cases)('$name', ({ current, time, reduced, index }) => {
    expect(animatedIndex(spaced, current, time, reduced ?? false)).toBeCloseTo(index, 10);
  });
});

/** An independent FNV-1a with the finishing mix, in BigInt, as the oracle for phraseVariation. */
function referenceHash(text: string): number {
  const mask = 0xffffffffn;
  let h = 2166136261n;
  for (const character of Array.from(text)) {
    h = ((h ^ BigInt(character.charCodeAt(0))) * 16777619n) & mask;
  }
  h ^= h >> 16n;
  h = (h * 2146121005n) & mask;
  h ^= h >> 15n;
  return Number(h);
}

const FAMILY_ORDER: VariationFamily[] = ['curved', 'curved', 'hinge', 'fan', 'expand'];

/** A variation key whose phrase 0 falls on the given family. */
function keyFor(family: VariationFamily): string {
  for (let i = 0; ; i += 1) {
    if (FAMILY_ORDER[referenceHash(`k${i}:0`) % 5] === family) return `k${i}`;
  }
}

describe('phraseVariation', () => {
  test('the worked example: abc, phrase 0', () => {
    expect(referenceHash('abc:0')).toBe(1429195414);
    const v = phraseVariation('abc', 0);
    expect(v.family).toBe('expand');
    expect(v.side).toBe(-1);
    expect(v.curvature).toBeCloseTo(0.8497, 4);
    expect(v.tilt).toBeCloseTo(-0.0092, 4);
  });

  test.each(['player|Song|Artist', 'Ünïcödé|歌|x', '', 'k1', 'k2', 'k3', 'k7'])('matches the reference for %j', (key) => {
    for (const phrase of [0, 1, 17, 250]) {
      const h = referenceHash(`${key}:${phrase}`);
      const n = h / 4294967295;
      expect(phraseVariation(key, phrase)).toEqual({
        family: FAMILY_ORDER[h % 5],
        side: n < 0.5 ? -1 : 1,
        curvature: 0.65 + 0.6 * n,
        tilt: (n - 0.5) * 0.055,
      });
    }
  });

  test('a character outside the BMP counts its high surrogate once', () => {
    expect(phraseVariation('a😀b', 3)).toEqual(phraseVariation('a\uD83Db', 3));
    expect(phraseVariation('a😀b', 3)).not.toEqual(phraseVariation('a\uD83D\uD83Db', 3));
  });

  test('stays within its ranges', () => {
    for (let phrase = 0; phrase < 400; phrase += 1) {
      const v = phraseVariation('range', phrase);
      expect(v.curvature).toBeGreaterThanOrEqual(0.65);
      expect(v.curvature).toBeLessThanOrEqual(1.25);
      expect(Math.abs(v.tilt)).toBeLessThanOrEqual(0.0275);
    }
  });
});

describe('entryOffset', () => {
  const families: { family: VariationFamily; x: (o: number, gain: number, c: number) => number; k: number; d: number }[] = [
    { family: 'curved', x: (o, gain, c) => o * o * gain * c, k: 0.018, d: 0.12 },
    { family: 'hinge', x: (o) => 65 * o, k: -0.045, d: 0.12 },
    { family: 'fan', x: (o) => 165 * Math.sin(0.65 * o), k: 0.085, d: 0.12 },
    { family: 'expand', x: (o) => 22 * o, k: 0.018, d: 0.21 },
  ];
  const styles: [string, number][] = [
    ['ship', 30],
    ['lens', 24],
    ['lens-visual', 24],
    ['visual', 20],
  ];

  test.each(families)('$family family, every style, offsets from -4 to 4', ({ family, x, k, d }) => {
    const key = keyFor(family);
    const v = phraseVariation(key, 0);
    expect(v.family).toBe(family);
    for (const [style, gain] of styles) {
      for (const raw of [-4, -2, -1, -0.5, 0, 0.25, 1, 2, 3, 4]) {
        const o = Math.max(-3, Math.min(3, raw));
        // Entry index 5 around an animated index that puts it at offset `raw`.
        const offset = entryOffset(5, 5 - raw, style, false, key, 0, true);
        expect(offset.x).toBeCloseTo(o === 0 ? 0 : v.side * x(o, gain, v.curvature), 9);
        expect(offset.rotation).toBeCloseTo(v.tilt + o * k * v.side, 9);
        expect(offset.depth).toBeCloseTo(1 - Math.min(2, Math.abs(o)) * d, 9);
      }
    }
  });

  test.each(families.filter((f) => f.family !== 'curved'))('calm mode turns $family into curved without tilt', ({ family }) => {
    const key = keyFor(family);
    const v = phraseVariation(key, 0);
    for (const o of [-2, 1, 3]) {
      const offset = entryOffset(5, 5 - o, 'lens', false, key, 0, false);
      expect(offset.x).toBeCloseTo(v.side * o * o * 24 * v.curvature, 9);
      expect(offset.rotation).toBeCloseTo(o * 0.018 * v.side, 9);
      expect(offset.depth).toBeCloseTo(1 - Math.min(2, Math.abs(o)) * 0.12, 9);
    }
  });

  test('reduced motion rests every entry in the middle', () => {
    for (const key of [keyFor('fan'), keyFor('hinge')]) {
      expect(entryOffset(7, 5.5, 'ship', true, key, 0, true)).toEqual({ x: 0, rotation: 0, depth: 1 });
    }
  });

  test('the phrase blend runs from the previous phrase shape to the current one', () => {
    const key = 'blend';
    const before = entryOffset(4, 3.5, 'lens', false, key, 2, true);
    const now = entryOffset(4, 3.5, 'lens', false, key, 3, true);
    for (const blend of [0, 0.3, 1]) {
      const mixed = blendedOffset(4, 3.5, 3, blend, options({ variationKey: key }));
      expect(mixed.x).toBeCloseTo(before.x + (now.x - before.x) * blend, 9);
      expect(mixed.rotation).toBeCloseTo(before.rotation + (now.rotation - before.rotation) * blend, 9);
      expect(mixed.depth).toBeCloseTo(before.depth + (now.depth - before.depth) * blend, 9);
    }
    // Phrase 0 has no previous phrase: it blends with itself.
    expect(blendedOffset(1, 0.5, 0, 0.2, options({ variationKey: key }))).toEqual(entryOffset(1, 0.5, 'lens', false, key, 0, true));
  });
});

describe('phraseBlend and phraseStart', () => {
  test.each([
    { time: 9, blend: 0 },
    { time: 10, blend: 0 },
    { time: 10.225, blend: 0.5 },
    { time: 10.45, blend: 1 },
    { time: 30, blend: 1 },
  ])('smoothstep over 0.45 s: $time s gives $blend', ({ time, blend }) => {
    expect(phraseBlend(time, 10, false)).toBeCloseTo(blend, 10);
  });

  test('reduced motion is always fully blended', () => {
    expect(phraseBlend(10, 10, true)).toBe(1);
  });

  test('a phrase starts at its first word, else at its line', () => {
    const lines: LyricLine[] = [
      { time: 1, text: 'a', words: [word(1.4, 'a')] },
      { time: 5, text: 'plain' },
    ];
    expect(phraseStart(lines, 0)).toBe(1.4);
    expect(phraseStart(lines, 1)).toBe(5);
  });
});

describe('frame pacing', () => {
  const cases: { name: string; now: number; last: number; can: boolean; slot?: number }[] = [
    { name: 'nothing drawn yet', now: 123.4, last: -1, can: true, slot: 123.4 },
    { name: '15.91 ms after: too early', now: 1015.91, last: 1000, can: false },
    { name: '15.92 ms after: within 0.75 ms of the slot', now: 1015.92, last: 1000, can: true, slot: 1000 + SLOT },
    { name: 'on time', now: 1000 + SLOT + 0.3, last: 1000, can: true, slot: 1000 + SLOT },
    { name: 'late by more than a slot', now: 1000 + 2 * SLOT + 5, last: 1000, can: true, slot: 1000 + 2 * SLOT },
    { name: 'late, within 0.75 ms of the third slot', now: 1000 + 3 * SLOT - 0.5, last: 1000, can: true, slot: 1000 + 3 * SLOT },
    { name: 'a 120 Hz frame is skipped', now: 1000 + 8.3, last: 1000, can: false },
  ];
  test.each(cases)('$name', ({ now, last, can, slot }) => {
    expect(canDrawNow(now, last)).toBe(can);
    if (slot !== undefined) expect(nextFrameSlot(now, last)).toBeCloseTo(slot, 9);
  });

  test('a 144 Hz display draws at most 60 slots a second, on a fixed cadence', () => {
    let last = -1;
    const slots: number[] = [];
    for (let now = 0; now < 1000; now += 1000 / 144) {
      if (!canDrawNow(now, last)) continue;
      last = nextFrameSlot(now, last);
      slots.push(last);
    }
    expect(slots.length).toBeLessThanOrEqual(60);
    expect(slots.length).toBeGreaterThanOrEqual(47);
    for (const slot of slots) expect(slot / SLOT).toBeCloseTo(Math.round(slot / SLOT), 6);
  });
});

describe('redrawKey', () => {
  const base: RedrawKeyParts = {
    current: 3,
    animated: 2.5,
    blend: 0.25,
    scales: [1, 1.3, 1],
    sounding: true,
    orbitTime: undefined,
    subtitle: ['romaji', 'translation'],
    options: options(),
  };
  const changes: { name: string; part: Partial<RedrawKeyParts>; option?: Partial<StageOptions>; differs: boolean }[] = [
    { name: 'current', part: { current: 4 }, differs: true },
    { name: 'animated index at the 4th decimal', part: { animated: 2.5001 }, differs: true },
    { name: 'animated index below the 4th decimal', part: { animated: 2.50004 }, differs: false },
    { name: 'blend at the 4th decimal', part: { blend: 0.2501 }, differs: true },
    { name: 'blend below the 4th decimal', part: { blend: 0.25004 }, differs: false },
    { name: 'a scale at the 4th decimal', part: { scales: [1, 1.2999, 1] }, differs: true },
    { name: 'a scale below the 4th decimal', part: { scales: [1, 1.29996, 1] }, differs: false },
    { name: 'one entry fewer', part: { scales: [1, 1.3] }, differs: true },
    { name: 'sounding', part: { sounding: false }, differs: true },
    { name: 'orbit time appears', part: { orbitTime: 12 }, differs: true },
    { name: 'the subtitle\'s text', part: { subtitle: ['romaji', 'translated'] }, differs: true },
    { name: 'a subtitle row gone', part: { subtitle: ['romaji'] }, differs: true },
    { name: 'subtitle rows cannot pass for one another', part: { subtitle: ['romaji","translation'] }, differs: true },
    { name: 'style', part: {}, option: { style: 'ship' }, differs: true },
    { name: 'reduced motion', part: {}, option: { reducedMotion: true }, differs: true },
    { name: 'colour', part: {}, option: { colour: '#ffffff' }, differs: true },
    { name: 'variation key', part: {}, option: { variationKey: 'id|title|other' }, differs: true },
    { name: 'motion mode', part: {}, option: { adaptive: false }, differs: true },
    { name: 'immersive', part: {}, option: { immersive: true }, differs: true },
    { name: 'a free text cannot pass for its neighbour', part: {}, option: { style: 'lens","#a5cee8', colour: '' }, differs: true },
  ];
  test.each(changes)('$name', ({ part, option, differs }) => {
    expect(redrawKey({ ...base, ...part, options: options(option) }) !== redrawKey(base)).toBe(differs);
  });

  test('orbit time counts to the millisecond', () => {
    const at = (orbitTime: number): string => redrawKey({ ...base, orbitTime });
    expect(at(12.0004)).toBe(at(12));
    expect(at(12.001)).not.toBe(at(12));
  });

  test('a value rounding to minus zero gives the same key as zero', () => {
    expect(redrawKey({ ...base, blend: -0.00001 })).toBe(redrawKey({ ...base, blend: 0 }));
  });
});

describe('window, sounding and orbit', () => {
  test.each([
    { count: 10, current: -1, first: 0, last: 1 },
    { count: 10, current: 0, first: 0, last: 2 },
    { count: 10, current: 5, first: 3, last: 7 },
    { count: 10, current: 9, first: 7, last: 9 },
    { count: 1, current: 0, first: 0, last: 0 },
  ])('window of $count around $current', ({ count, current, first, last }) => {
    expect(visibleWindow(count, current)).toEqual({ first, last });
  });

  const entries = [entry(1, 2), entry(3), entry(5, 6)];
  test.each([
    { current: -1, time: 0.5, sounding: false },
    { current: 0, time: 1, sounding: true },
    { current: 0, time: 2, sounding: false },
    { current: 1, time: 4.9, sounding: true },
    { current: 2, time: 6.5, sounding: false },
  ])('entry $current at $time s sounding: $sounding', ({ current, time, sounding }) => {
    expect(isSounding(entries, current, time)).toBe(sounding);
  });

  test('the orbit runs only for a sounding featured word in adaptive, full motion, windowed', () => {
    const featured = entry(1, 3, { featured: true });
    expect(orbitRuns(featured, true, options())).toBe(true);
    expect(orbitRuns(entry(1, 3), true, options())).toBe(false);
    expect(orbitRuns(featured, false, options())).toBe(false);
    expect(orbitRuns(featured, true, options({ adaptive: false }))).toBe(false);
    expect(orbitRuns(featured, true, options({ reducedMotion: true }))).toBe(false);
    expect(orbitRuns(featured, true, options({ immersive: true }))).toBe(false);
    expect(orbitRuns(undefined, true, options())).toBe(false);
  });

  test.each([
    { time: 1, p: 0, fade: 0 },
    { time: 1.1, p: 0.05, fade: 0.4 },
    { time: 2, p: 0.5, fade: 1 },
    { time: 2.9, p: 0.95, fade: 0.4 },
    { time: 4, p: 1, fade: 0 },
  ])('orbit at $time s of a 1 … 3 s word', ({ time, p, fade }) => {
    const phase = orbitPhase(time, 1, 3);
    expect(phase.p).toBeCloseTo(p, 9);
    expect(phase.fade).toBeCloseTo(fade, 9);
    expect(phase.theta).toBeCloseTo(-0.5 + p * 1.6 * Math.PI, 9);
  });
});

describe('splitRows', () => {
  const byLength = (text: string): number => text.length * 10;
  test.each([
    { name: 'fits: one row', label: 'a'.repeat(100), rows: ['a'.repeat(100)] },
    { name: 'one long word stays one row', label: 'a'.repeat(101), rows: ['a'.repeat(101)] },
    {
      name: 'cut where the wider half is narrowest',
      label: `${'a'.repeat(60)} ${'b'.repeat(10)} ${'c'.repeat(40)}`,
      rows: ['a'.repeat(60), `${'b'.repeat(10)} ${'c'.repeat(40)}`],
    },
    {
      name: 'first cut on a tie',
      label: `${'a'.repeat(50)} ${'b'.repeat(8)} ${'c'.repeat(50)}`,
      rows: [`${'a'.repeat(50)}`, `${'b'.repeat(8)} ${'c'.repeat(50)}`],
    },
    {
      name: 'runs of blanks become single blanks',
      label: `${'a'.repeat(30)}   ${'b'.repeat(40)}\t${'c'.repeat(45)}`,
      rows: [`${'a'.repeat(30)} ${'b'.repeat(40)}`, 'c'.repeat(45)],
    },
  ])('$name', ({ label, rows }) => {
    expect(splitRows(label, byLength)).toEqual(rows);
  });
});

describe('symbols', () => {
  const table: [string, string][] = [
    ['time', '◷'], ['minute', '◷'], ['wait', '⌛'], ['love', '♥'], ['heart', '♥'], ['night', '☾'],
    ['moon', '☾'], ['sun', '☀'], ['light', '✦'], ['stars', '✦'], ['star', '★'], ['rain', '☂'],
    ['fire', '♨'], ['world', '◎'], ['music', '♫'], ['home', '⌂'], ['eyes', '◉'], ['fly', '➶'],
    ['quiet', '◌'], ['color', '✿'], ['away', '➜'], ['space', '✧'],
  ];
  test.each(table)('%s has %s', (key, symbol) => {
    expect(symbolFor(key)).toBe(symbol);
  });

  test.each([
    ['Love,', '♥'],
    ['"STARS!"', '✦'],
    ["fire's", undefined],
    ['ho-me', '⌂'],
    ['colour', undefined],
    ['constructor', undefined],
    ['toString', undefined],
    ['', undefined],
  ])('look-up of %j', (label, symbol) => {
    expect(symbolFor(label)).toBe(symbol);
  });

  test.each([
    { style: 'visual', text: ' Love, ', label: 'Love, ♥' },
    { style: 'lens-visual', text: 'Love,', label: 'Love, ♥' },
    { style: 'ship', text: 'Love,', label: 'Love,' },
    { style: 'lens', text: 'Love,', label: 'Love,' },
    { style: 'visual', text: '  other  ', label: 'other' },
  ])('$style draws $text as $label', ({ style, text, label }) => {
    expect(stageLabel(text, style)).toBe(label);
  });
});

describe('small rules', () => {
  test.each([
    { e: entry(0, 1, { text: 'one two three' }), short: true },
    { e: entry(0, 1, { text: '  one   two  three four ' }), short: false },
    { e: entry(0, 1, { text: '   ' }), short: true },
    { e: entry(0, 1, { text: 'one', line: true }), short: false },
  ])('short entry: $e.text', ({ e, short }) => {
    expect(isShortEntry(e)).toBe(short);
  });

  test.each([
    { w: 800, h: 600, height: 900 },
    { w: 756, h: 425, height: 675 },
    { w: 1000, h: 100, height: 240 },
    { w: 100, h: 1000, height: 1600 },
    { w: 1200, h: 240.4, height: 240 },
  ])('ink height for a $w × $h box is $height', ({ w, h, height }) => {
    expect(inkHeightFor(w, h)).toBe(height);
  });

  test.each([
    { style: 'ship', lens: 0, ship: 1 },
    { style: 'lens', lens: 1, ship: 0 },
    { style: 'lens-visual', lens: 1, ship: 0 },
    { style: 'visual', lens: 0, ship: 0 },
  ])('$style sets lens $lens and ship $ship', ({ style, lens, ship }) => {
    expect(styleUniforms(style)).toEqual({ lens, ship });
  });
});
