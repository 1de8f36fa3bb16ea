import { describe, expect, test } from 'vitest';
import type { LyricLine } from '../lyrics/model';
import type { InkFrame } from './stage-frame';
import { drawInk, type Glow, type InkContext, type SplitCache } from './stage-ink';
import { animatedIndex, blendedOffset, entryScale, expandStageEntries, type StageEntry } from './stage-math';
import type { StageOptions } from './stage-options';
import { subtitleFont } from './stage-subtitle';
import { stageFont, type MeasureCache } from './stage-text';

interface State {
  font: string;
  globalAlpha: number;
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  shadowColor: string;
  shadowBlur: number;
  /** translate/rotate/scale since the last save, in order. */
  ops: string[];
}

interface Gradient {
  from: number[];
  stops: [number, string][];
}

/** What each drawing call saw. */
interface Mark {
  call: 'fillText' | 'ellipse' | 'arc' | 'stroke' | 'fill' | 'glow';
  args: number[];
  text?: string;
  glow?: Glow;
  state: State;
}

/** Text is 0.5 × size wide per character, so widths are known exactly. */
function charWidth(font: string): number {
  const size = Number(/ (\d+(?:\.\d+)?)px /.exec(font)?.[1]);
  return size * 0.5;
}

class RecordingContext {
  state: State = {
    font: '10px sans-serif',
    globalAlpha: 1,
    fillStyle: '#000000',
    strokeStyle: '#000000',
    lineWidth: 1,
    shadowColor: 'transparent',
    shadowBlur: 0,
    ops: [],
  };
  private stack: State[] = [];
  marks: Mark[] = [];
  measured: string[] = [];
  cleared: number[][] = [];
  textAlign = 'start';
  textBaseline = 'alphabetic';

  get font(): string { return this.state.font; }
  set font(v: string) { this.state.font = v; }
  get globalAlpha(): number { return this.state.globalAlpha; }
  set globalAlpha(v: number) { this.state.globalAlpha = v; }
  get fillStyle(): unknown { return this.state.fillStyle; }
  set fillStyle(v: unknown) { this.state.fillStyle = v; }
  get strokeStyle(): unknown { return this.state.strokeStyle; }
  set strokeStyle(v: unknown) { this.state.strokeStyle = v; }
  get lineWidth(): number { return this.state.lineWidth; }
  set lineWidth(v: number) { this.state.lineWidth = v; }
  get shadowColor(): string { return this.state.shadowColor; }
  set shadowColor(v: string) { this.state.shadowColor = v; }
  get shadowBlur(): number { return this.state.shadowBlur; }
  set shadowBlur(v: number) { this.state.shadowBlur = v; }

  save(): void {
    this.stack.push({ ...this.state, ops: [...this.state.ops] });
    this.state.ops = [];
  }
  restore(): void {
    const top = this.stack.pop();
    if (top) this.state = top;
  }
  clearRect(...args: number[]): void { this.cleared.push(args); }
  translate(x: number, y: number): void { this.state.ops.push(`translate ${x} ${y}`); }
  rotate(a: number): void { this.state.ops.push(`rotate ${a}`); }
  scale(x: number, y: number): void { this.state.ops.push(`scale ${x} ${y}`); }
  beginPath(): void {}
  ellipse(...args: number[]): void { this.mark('ellipse', args); }
  arc(...args: number[]): void { this.mark('arc', args); }
  stroke(): void { this.mark('stroke', []); }
  fill(): void { this.mark('fill', []); }
  fillText(text: string, x: number, y: number): void { this.mark('fillText', [x, y], text); }
  /** Glyphs reach half the width either side, and 0.4 of the font's size up and down. */
  measureText(text: string): Pick<TextMetrics, 'width' | `actualBoundingBox${'Left' | 'Right' | 'Ascent' | 'Descent'}`> {
    this.measured.push(`${this.state.font}|${text}`);
    const width = text.length * charWidth(this.state.font);
    const reach = 0.8 * charWidth(this.state.font);
    return { width, actualBoundingBoxLeft: width / 2, actualBoundingBoxRight: width / 2, actualBoundingBoxAscent: reach, actualBoundingBoxDescent: reach };
  }
  createLinearGradient(...from: number[]): Gradient & { addColorStop(offset: number, colour: string): void } {
    const gradient = { from, stops: [] as [number, string][], addColorStop: (o: number, c: string) => gradient.stops.push([o, c]) };
    return gradient;
  }
  /** The glow painter's call, seen in the frame and state the text after it is drawn in. */
  glow(glow: Glow): void {
    this.marks.push({ call: 'glow', args: [], glow, state: { ...this.state, ops: [...this.state.ops] } });
  }
  private mark(call: Mark['call'], args: number[], text?: string): void {
    this.marks.push({ call, args, ...(text === undefined ? {} : { text }), state: { ...this.state, ops: [...this.state.ops] } });
  }
  texts(): Mark[] {
    return this.marks.filter((m) => m.call === 'fillText');
  }
}

const H = 1000;
const COLOUR = '#a5cee8';

/** A frame's own fields and its options, any of them changed. */
type FrameChange = Partial<Omit<InkFrame, 'options'>> & Partial<StageOptions>;

function frameFor(lines: LyricLine[], time: number, over: FrameChange = {}): InkFrame {
  const { style = 'lens', reducedMotion = false, colour = COLOUR, variationKey = 'key', adaptive = true, immersive = false, ...own } = over;
  const entries = expandStageEntries(lines);
  let current = -1;
  entries.forEach((e, i) => {
    if (e.time <= time) current = i;
  });
  const entry = entries[current];
  return {
    height: H,
    entries,
    first: Math.max(0, current - 2),
    last: Math.min(entries.length - 1, current + 2),
    current,
    animated: animatedIndex(entries, current, time, reducedMotion),
    time,
    phrase: entries[Math.max(0, current)]?.phrase ?? 0,
    blend: 1,
    sounding: entry !== undefined && time >= entry.time && (entry.end === undefined || time < entry.end),
    subtitle: [],
    options: { style, reducedMotion, colour, variationKey, adaptive, immersive },
    ...own,
  };
}

function draw(frame: InkFrame, cache: SplitCache = new Map(), measures: MeasureCache = new Map()): RecordingContext {
  const context = new RecordingContext();
  drawInk(context as unknown as InkContext, frame, cache, (_, glow) => context.glow(glow), [], measures);
  return context;
}

/** Five one-word lines, one second each; line 1's word is long enough to be featured. */
const WORDS: LyricLine[] = ['zero', 'one', 'two', 'three', 'four', 'five'].map((text, i) => ({
  time: i * 2,
  text,
  words: [{ time: i * 2, text, end: i * 2 + 1.5 }],
}));

/** The entry's place, turn and fit, then the scale that takes its whole-pixel font to its size. */
function opsOf(mark: Mark): { x: number; y: number; rotation: number; scale: number; glyph: number } {
  const [translate, rotate, scale, glyph] = mark.state.ops;
  const [, x, y] = (translate ?? '').split(' ').map(Number);
  const [, rotation] = (rotate ?? '').split(' ').map(Number);
  const [, s] = (scale ?? '').split(' ').map(Number);
  const [, g] = (glyph ?? '').split(' ').map(Number);
  return { x: x ?? NaN, y: y ?? NaN, rotation: rotation ?? NaN, scale: s ?? NaN, glyph: g ?? NaN };
}

function fontPixels(mark: Mark): number {
  return Number(/ (\d+(?:\.\d+)?)px /.exec(mark.state.font)?.[1]);
}

/** The size the text comes out at: its font's size under the glyph scale. */
function drawnSize(mark: Mark): number {
  return fontPixels(mark) * opsOf(mark).glyph;
}

describe('drawInk', () => {
  test('clears the whole canvas and centres text both ways', () => {
    const context = draw(frameFor(WORDS, 5));
    expect(context.cleared).toEqual([[0, 0, 1200, H]]);
    expect(context.textAlign).toBe('center');
    expect(context.textBaseline).toBe('middle');
  });

  test('before the first entry: the first two below the middle, faded, none highlighted', () => {
    const context = draw(frameFor(WORDS, -1));
    const texts = context.texts();
    expect(texts.map((t) => t.text)).toEqual(['zero', 'one']);
    texts.forEach((mark, index) => {
      const d = index + 1;
      expect(opsOf(mark).y).toBeCloseTo(0.52 * H + d * H * 0.23, 9);
      expect(mark.state.globalAlpha).toBeCloseTo(1 - 0.24 * d, 9);
      expect(mark.state.fillStyle).toBe(COLOUR);
      expect(mark.state.shadowBlur).toBe(0);
    });
  });

  test('draws the window of five around the current entry at its offsets, sizes and alphas', () => {
    const frame = frameFor(WORDS, 6.1);
    const context = draw(frame);
    const texts = context.texts();
    expect(texts.map((t) => t.text)).toEqual(['one', 'two', 'three', 'four', 'five']);
    texts.forEach((mark, k) => {
      const i = frame.first + k;
      const entry = frame.entries[i] as StageEntry;
      const d = i - frame.animated;
      const size = 0.17 * H * entryScale(entry, frame.time, false, frame.entries[i + 1]?.time);
      const offset = blendedOffset(i, frame.animated, frame.phrase, 1, frame.options);
      const fit = Math.min(1, (1020 - 2 * Math.abs(offset.x)) / (entry.text.length * size * 0.5));
      const ops = opsOf(mark);
      // One font for every size a word grows through, so growth never asks the browser for a new one.
      expect(mark.state.font).toBe(stageFont(Math.round(0.17 * H)));
      expect(drawnSize(mark)).toBeCloseTo(size, 9);
      expect(ops.x).toBeCloseTo(600 + offset.x, 9);
      expect(ops.y).toBeCloseTo(0.52 * H + d * H * 0.23, 9);
      expect(ops.rotation).toBeCloseTo(offset.rotation, 9);
      expect(ops.scale).toBeCloseTo(fit * offset.depth, 9);
      expect(mark.args).toEqual([0, 0]);
      if (i !== frame.current) expect(mark.state.globalAlpha).toBeCloseTo(Math.max(0, 1 - 0.24 * Math.abs(d)), 9);
    });
  });

  test.each([
    { name: 'normal', over: {}, blur: 9 },
    { name: 'immersive', over: { immersive: true }, blur: 18 },
    { name: 'reduced motion', over: { reducedMotion: true }, blur: 0 },
  ])('the sounding entry: gradient, full alpha, glow ($name)', ({ over, blur }) => {
    const frame = frameFor(WORDS, 4.05, over);
    const context = draw(frame);
    const mark = context.texts().find((t) => t.text === 'two');
    expect(mark).toBeDefined();
    const size = drawnSize(mark as Mark);
    expect(Number.isInteger(fontPixels(mark as Mark))).toBe(true);
    expect(mark?.state.globalAlpha).toBe(1);
    expect(mark?.state.fillStyle).toEqual(
      expect.objectContaining({
        from: [-0.7 * size, -0.5 * size, 0.7 * size, 0.5 * size],
        stops: [[0, COLOUR], [0.5, '#f4fbff'], [1, COLOUR]],
      }),
    );
    expect(mark?.state.shadowBlur).toBe(0);
    const glows = context.marks.filter((m) => m.call === 'glow');
    if (blur === 0) {
      expect(glows).toEqual([]);
      return;
    }
    // One glow, laid just before the text, in the text's own frame and font, around the same rows.
    expect(glows).toHaveLength(1);
    const glow = glows[0] as Mark;
    expect(context.marks[context.marks.indexOf(mark as Mark) - 1]).toBe(glow);
    expect(glow.state.ops).toEqual(mark?.state.ops);
    expect(glow.state.globalAlpha).toBe(1);
    const ops = opsOf(mark as Mark);
    expect(glow.glow).toEqual({
      rows: ['two'],
      extents: [{ width: 255, left: 127.5, right: 127.5, ascent: 68, descent: 68 }],
      font: mark?.state.font,
      rowStep: expect.closeTo(fontPixels(mark as Mark) * 1.16, 9),
      colour: COLOUR,
      blur,
      scale: expect.closeTo(ops.scale * ops.glyph, 9),
    });
  });

  test('a current entry past its end is drawn plainly with the alpha of its distance', () => {
    const frame = frameFor(WORDS, 5.8);
    expect(frame.sounding).toBe(false);
    const mark = draw(frame).texts().find((t) => t.text === 'two');
    expect(mark?.state.fillStyle).toBe(COLOUR);
    expect(mark?.state.shadowBlur).toBe(0);
    expect(mark?.state.globalAlpha).toBeCloseTo(1, 9);
  });

  test('the orbit of a sounding featured word: ellipse, then the travelling dot, before the text', () => {
    const lines: LyricLine[] = [
      { time: 0, text: 'a', words: [{ time: 0, text: 'a', end: 0.5 }] },
      { time: 1, text: 'heart', words: [{ time: 1, text: 'heart', end: 3 }] },
    ];
    const frame = frameFor(lines, 2);
    expect(frame.entries[1]?.featured).toBe(true);
    const context = draw(frame);
    const calls = context.marks.map((m) => m.call);
    expect(calls).toEqual(['fillText', 'ellipse', 'stroke', 'arc', 'fill', 'glow', 'fillText']);
    const [, ellipse, , arc, fill, glow, text] = context.marks as Mark[];
    const size = 0.17 * H * 1.3;
    const rx = 5 * size * 0.5 * 0.56 + 22;
    const ry = size * 0.58;
    expect(ellipse?.args).toEqual([0, 0, rx, ry, -0.18, 0, Math.PI * 2]);
    // p = 0.5: fade 1, alpha 0.65; the dot 0.8π past its start angle.
    expect(ellipse?.state.globalAlpha).toBeCloseTo(0.65, 9);
    expect(ellipse?.state.strokeStyle).toBe(COLOUR);
    expect(ellipse?.state.lineWidth).toBe(1.2);
    const theta = -0.5 + 0.5 * 1.6 * Math.PI;
    expect(arc?.args[0]).toBeCloseTo(Math.cos(theta) * rx, 9);
    expect(arc?.args[1]).toBeCloseTo(Math.sin(theta) * ry, 9);
    expect(arc?.args[2]).toBe(3.5);
    expect(arc?.state.ops.at(-1)).toBe('rotate -0.18');
    expect(fill?.state).toEqual(expect.objectContaining({ fillStyle: '#ffffff', shadowBlur: 18, shadowColor: COLOUR }));
    // The text after the orbit is not turned by it and keeps full alpha and its own glow.
    expect(text?.state.ops.some((op) => op === 'rotate -0.18')).toBe(false);
    expect(text?.state.globalAlpha).toBe(1);
    expect(glow?.glow?.blur).toBe(9);
  });

  test.each([
    { name: 'calm motion', over: { adaptive: false } },
    { name: 'reduced motion', over: { reducedMotion: true } },
    { name: 'immersive', over: { immersive: true } },
  ])('no orbit in $name', ({ over }) => {
    const lines: LyricLine[] = [
      { time: 0, text: 'a', words: [{ time: 0, text: 'a', end: 0.5 }] },
      { time: 1, text: 'heart', words: [{ time: 1, text: 'heart', end: 3 }] },
    ];
    const context = draw(frameFor(lines, 2, over));
    expect(context.marks.map((m) => m.call)).toEqual(['fillText', ...(over.reducedMotion ? [] : ['glow']), 'fillText']);
  });

  test.each([
    { style: 'visual', drawn: 'Love, ♥' },
    { style: 'lens-visual', drawn: 'Love, ♥' },
    { style: 'ship', drawn: 'Love,' },
    { style: 'lens', drawn: 'Love,' },
  ])('style $style draws a word Love, as $drawn', ({ style, drawn }) => {
    const lines: LyricLine[] = [{ time: 0, text: 'Love,', words: [{ time: 0, text: ' Love, ', end: 1 }] }];
    expect(draw(frameFor(lines, 0.5, { style })).texts().map((t) => t.text)).toEqual([drawn]);
  });

  test('a long whole line is drawn in two rows, measured once into the split cache', () => {
    // At 0.105 H × 1.3 = 136.5 px a character is 68.25 px wide: 15 characters pass 1000 px.
    const text = 'alpha beta gamma delta';
    const lines: LyricLine[] = [{ time: 0, text }];
    const cache: SplitCache = new Map();
    const first = draw(frameFor(lines, 0.5), cache);
    expect(cache.get(text)).toEqual(['alpha beta', 'gamma delta']);
    const rows = first.texts();
    const size = 0.105 * H * 1.3;
    expect(rows.map((r) => [r.text, (r.args[1] ?? NaN) * opsOf(r).glyph])).toEqual([
      ['alpha beta', expect.closeTo(-0.5 * size * 1.16, 9)],
      ['gamma delta', expect.closeTo(0.5 * size * 1.16, 9)],
    ]);
    // Fit is measured on the widest row in the entry's own font.
    const fit = Math.min(1, 1020 / (11 * size * 0.5));
    expect(opsOf(rows[0] as Mark).scale).toBeCloseTo(fit, 9);
    const second = draw(frameFor(lines, 0.6), cache);
    expect(first.measured.some((m) => m.endsWith('|beta gamma delta'))).toBe(true);
    expect(second.measured.some((m) => m.endsWith('|beta gamma delta'))).toBe(false);
    expect(second.texts().map((t) => t.text)).toEqual(['alpha beta', 'gamma delta']);
  });

  test('a text is measured once per font: growing and later frames reuse its measure', () => {
    const measures: MeasureCache = new Map();
    const first = draw(frameFor(WORDS, 6.5), new Map(), measures);
    expect(first.measured.length).toBeGreaterThan(0);
    expect(new Set(first.measured).size).toBe(first.measured.length);
    // 'four' grows from 8 s on, 'three' shrinks back: nothing new to measure. 'six' comes into the window.
    expect(draw(frameFor(WORDS, 6.6), new Map(), measures).measured).toEqual([]);
    expect(draw(frameFor(WORDS, 8.05), new Map(), measures).measured).toEqual([]);
    const lines = [...WORDS, { time: 12, text: 'six', words: [{ time: 12, text: 'six', end: 13 }] }];
    expect(draw(frameFor(lines, 10.05), new Map(), measures).measured).toEqual([`${stageFont(170)}|six`]);
  });

  test('a one-word line too wide stays one row, scaled down to fit', () => {
    const text = 'x'.repeat(30);
    const cache: SplitCache = new Map();
    const rows = draw(frameFor([{ time: 0, text }], 0.5, { reducedMotion: true }), cache).texts();
    expect(rows.map((r) => r.text)).toEqual([text]);
    expect(cache.get(text)).toEqual([text]);
    const size = 0.105 * H * 1.25;
    expect(opsOf(rows[0] as Mark).scale).toBeCloseTo(1020 / (30 * size * 0.5), 9);
  });

  test('whole-line entries sit 0.30 H apart, word entries 0.23 H', () => {
    const lines: LyricLine[] = [
      { time: 0, text: 'first line' },
      { time: 2, text: 'second line' },
      { time: 4, text: 'w', words: [{ time: 4, text: 'w', end: 5 }, { time: 5, text: 'v', end: 6 }] },
    ];
    const frame = frameFor(lines, 2.5, { reducedMotion: true, animated: 1 });
    const ys = draw(frame).texts().map((t) => opsOf(t).y);
    expect(ys).toEqual([0.52 * H - H * 0.3, 0.52 * H, 0.52 * H + H * 0.23, 0.52 * H + 2 * H * 0.23].map((y) => expect.closeTo(y, 9)));
  });

  describe('the subtitle', () => {
    /** The subtitle's marks: every text drawn in its upright face. */
    const subtitleMarks = (context: RecordingContext): Mark[] => context.texts().filter((t) => !t.state.font.startsWith('italic'));
    /** Frame of a subtitle mark: the entry's place and turn, its depth, the drop below the entry, and the glyph scale. */
    function subtitleOps(mark: Mark): { x: number; y: number; rotation: number; depth: number; top: number; glyph: number } {
      const [translate, rotate, depth, down, glyph] = mark.state.ops.map((op) => op.split(' ').slice(1).map(Number));
      return {
        x: translate?.[0] ?? NaN,
        y: translate?.[1] ?? NaN,
        rotation: rotate?.[0] ?? NaN,
        depth: depth?.[0] ?? NaN,
        top: down?.[1] ?? NaN,
        glyph: glyph?.[0] ?? NaN,
      };
    }

    test.each([
      { name: 'sounding', time: 4.05, alpha: () => 1 },
      { name: 'past its end', time: 5.8, alpha: (d: number) => 1 - 0.24 * Math.abs(d) },
    ])('under the current entry, upright at 0.4 of its size, with its alpha ($name)', ({ time, alpha }) => {
      const frame = { ...frameFor(WORDS, time), subtitle: ['deux'] };
      const context = draw(frame);
      const entry = context.texts().find((t) => t.text === 'two') as Mark;
      const marks = subtitleMarks(context);
      expect(marks.map((m) => m.text)).toEqual(['deux']);
      const mark = marks[0] as Mark;
      expect(mark.state.font).toBe(subtitleFont(Math.round(0.4 * 0.17 * H)));
      const ops = subtitleOps(mark);
      const place = opsOf(entry);
      expect([ops.x, ops.y, ops.rotation]).toEqual([place.x, place.y, place.rotation]);
      expect(fontPixels(mark) * ops.glyph).toBeCloseTo(0.4 * drawnSize(entry), 9);
      // Below the entry's row, as far as its half height reaches at its fit.
      expect(ops.top).toBeCloseTo(drawnSize(entry) * 0.58 * (place.scale / ops.depth), 9);
      expect(mark.args[1]).toBeGreaterThan(0);
      expect(mark.state.fillStyle).toBe(COLOUR);
      expect(mark.state.globalAlpha).toBeCloseTo(alpha(2 - frame.animated), 9);
      // Drawn right after its entry's text, so nothing of the entry's own drawing changes.
      expect(context.marks[context.marks.indexOf(entry) + 1]).toBe(mark);
    });

    test('romanisation and translation each start their own rows, wrapped to 1000 px at the largest size', () => {
      const translation = 'every word of this translation goes on and on until it needs three rows at least';
      const frame = { ...frameFor(WORDS, 4.05), subtitle: ['romaji', translation] };
      const marks = subtitleMarks(draw(frame));
      const rows = marks.map((m) => m.text ?? '');
      expect(rows[0]).toBe('romaji');
      expect(rows.slice(1).join(' ')).toBe(translation);
      expect(rows.length).toBeGreaterThanOrEqual(4);
      // 0.5 of the font's size a character, at the peak size 0.4 × 0.17 H × 1.3.
      const peak = 0.4 * 0.17 * H * 1.3;
      for (const row of rows) expect(row.length * 0.5 * peak).toBeLessThanOrEqual(1000);
      const ys = marks.map((m) => m.args[1] ?? NaN);
      ys.slice(1).forEach((y, r) => expect(y - (ys[r] ?? NaN)).toBeCloseTo(1.2 * fontPixels(marks[0] as Mark), 9));
    });

    const LINES: LyricLine[] = ['first line', 'second line', 'third line', 'fourth line'].map((text, i) => ({ time: i * 3, text }));

    test.each([
      // Words sit closer than their own height: the rows push the words below down by all they need.
      { name: 'words, two rows', lines: WORDS, time: 5, subtitle: ['deux', 'two'], room: () => 0 },
      // A short line leaves 0.30 H less its own height (1.16 × its size) free: rows fill that first.
      { name: 'a line, one row', lines: LINES, time: 4, subtitle: ['deux'], room: (size: number) => 0.3 * H - 1.16 * size },
      { name: 'a line, four rows', lines: LINES, time: 4, subtitle: ['un', 'deux', 'trois', 'quatre'], room: (size: number) => 0.3 * H - 1.16 * size },
    ])('entries from the current one down make room for it, those above stay: $name', ({ lines, time, subtitle, room }) => {
      const frame = frameFor(lines, time);
      const plain = draw(frame).texts();
      const context = draw({ ...frame, subtitle });
      const marks = subtitleMarks(context);
      const size = fontPixels(marks[0] as Mark) * subtitleOps(marks[0] as Mark).glyph;
      const current = plain[frame.current - frame.first] as Mark;
      // The rows and half a row of air.
      const drop = Math.max(0, (subtitle.length + 0.5) * 1.2 * size - room(drawnSize(current)));
      if (subtitle.length === 4) expect(drop).toBeGreaterThan(0);
      const drawn = context.texts().filter((t) => t.state.font.startsWith('italic'));
      expect(drawn.map((t) => t.text)).toEqual(plain.map((t) => t.text));
      drawn.forEach((mark, k) => {
        const before = plain[k] as Mark;
        const moved = k + frame.first > frame.current ? drop : 0;
        expect(opsOf(mark).y, mark.text).toBeCloseTo(opsOf(before).y + moved, 9);
        const seen = (m: Mark): unknown[] => [m.args, m.state.font, m.state.globalAlpha, m.state.shadowBlur, opsOf(m).x, opsOf(m).rotation, opsOf(m).scale];
        expect(seen(mark)).toEqual(seen(before));
      });
    });

    test('a frame without one draws exactly what it drew before subtitles existed', () => {
      const frame = frameFor(WORDS, 4.05);
      expect(frame.subtitle).toEqual([]);
      const context = draw(frame);
      expect(subtitleMarks(context)).toEqual([]);
      expect(context.marks.map((m) => m.call)).toEqual(['fillText', 'fillText', 'glow', 'fillText', 'fillText', 'fillText']);
    });
  });
});

