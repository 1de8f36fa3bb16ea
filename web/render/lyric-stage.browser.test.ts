import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { bundleForPage } from '../testing/bundle';
import { launchChromium } from '../testing/chromium';
import type { LyricLine } from '../lyrics/model';
import type { LyricStage } from './stage-types';
import type * as Fixture from './stage-page.fixture';

// The stage in Chromium on SwiftShader: real WebGL 2, real 2D canvas text,
// pixels read back from the stage canvas in the task that drew them.
type Api = typeof Fixture;
type Region = Fixture.Region;
type RegionStats = Fixture.RegionStats;

interface PageGlobals {
  mirlStage: Api;
  stage: LyricStage;
  lines: LyricLine[];
}

const SHOTS = fileURLToPath(new URL('../../out/stage/', import.meta.url));

let browser: Browser;
let page: Page;
let script: string;

const ACCENT = '#ff3030';
const STAGE_CSS = `
  body { margin: 0; background: #000; }
  #stage { position: relative; width: 900px; height: 560px; }
  .lyric-canvas { position: absolute; inset: 12% 8%; width: 84%; height: 76%; z-index: 1; pointer-events: none; }
`;

/** Six one-word lines two seconds apart, each word sounding 1.5 s; no word has a symbol. */
const WORD_LINES: LyricLine[] = ['mum', 'now', 'run', 'ace', 'cow', 'zoo'].map((text, i) => ({
  time: i * 2,
  text,
  words: [{ time: i * 2, text, end: i * 2 + 1.5 }],
}));

beforeAll(async () => {
  script = await bundleForPage(fileURLToPath(new URL('./stage-page.fixture.ts', import.meta.url)), 'mirlStage');
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
});

async function openPage(extraCss = ''): Promise<void> {
  await page?.close();
  page = await browser.newPage({ viewport: { width: 1000, height: 700 }, deviceScaleFactor: 1 });
  await page.setContent(`<!doctype html><style>${STAGE_CSS}${extraCss}</style><div id="stage" class="stage"></div>`);
  await page.addScriptTag({ content: script });
}

/** A stage on #stage, with the word lines stored in the page, settled. */
async function startStage(lines: LyricLine[] = WORD_LINES): Promise<void> {
  await page.evaluate(async (shown) => {
    const g = globalThis as unknown as PageGlobals;
    g.mirlStage.installCounters();
    g.mirlStage.setClock(1000);
    g.lines = shown;
    g.stage = g.mirlStage.createLyricStage(document.getElementById('stage') as HTMLElement);
    await g.mirlStage.settle();
  }, lines);
}

interface RenderArgs {
  time: number;
  style?: string;
  reducedMotion?: boolean;
  colour?: string;
  variationKey?: string;
  adaptive?: boolean;
  /** A fresh copy of the lines, which resets the stage and so draws at once. */
  fresh?: boolean;
}

interface Frame {
  drew: boolean;
  gpu: boolean;
  stats: RegionStats[];
  points: number[][];
}

/** One render; when it drew, the regions and points of the picture it drew. */
function render(args: RenderArgs, regions: Region[] = [], points: [number, number][] = []): Promise<Frame> {
  return page.evaluate(
    ({ args, regions, points, accent }) => {
      const g = globalThis as unknown as PageGlobals;
      const api = g.mirlStage;
      if (args.fresh) g.lines = g.lines.map((line) => ({ ...line }));
      const before = api.gpuCounts.draws;
      g.stage.render(
        g.lines,
        args.time,
        args.style ?? 'visual',
        args.reducedMotion ?? false,
        args.colour ?? accent,
        args.variationKey ?? '',
        args.adaptive ?? true,
      );
      const container = document.getElementById('stage') as HTMLElement;
      const canvas = container.querySelector<HTMLCanvasElement>('canvas.lyric-canvas');
      const drew = api.gpuCounts.draws > before;
      const pixels = drew && canvas ? api.readCanvas(canvas) : null;
      return {
        drew,
        gpu: container.classList.contains('gpu-lyrics'),
        stats: pixels ? regions.map((r) => api.regionStats(pixels, r)) : [],
        points: pixels ? points.map(([x, y]) => api.pixelAt(pixels, x, y)) : [],
      };
    },
    { args, regions, points, accent: ACCENT },
  );
}

/** Loses or restores the stage canvas's context and waits for its event. */
function contextEvent(action: 'loseContext' | 'restoreContext', event: string): Promise<void> {
  return page.evaluate(
    ({ action, event }) =>
      new Promise<void>((resolve) => {
        const canvas = document.querySelector<HTMLCanvasElement>('canvas.lyric-canvas') as HTMLCanvasElement;
        canvas.addEventListener(event, () => setTimeout(resolve, 0), { once: true });
        // A lost context hands out no extensions, so the one that lost it is kept for the restore.
        const g = globalThis as unknown as { loseContext?: WEBGL_lose_context | null };
        g.loseContext ??= canvas.getContext('webgl2')?.getExtension('WEBGL_lose_context');
        g.loseContext?.[action]();
      }),
    { action, event },
  );
}

/** Sets the page's monotonic clock, which the stage paces its drawing by. */
function clock(ms: number): Promise<void> {
  return page.evaluate((at) => (globalThis as unknown as PageGlobals).mirlStage.setClock(at), ms);
}

/** Moves the page's clock on by one frame slot. */
function nextSlot(): Promise<void> {
  return page.evaluate(() => (globalThis as unknown as PageGlobals).mirlStage.advanceClock(1000 / 60));
}

// Bands of the stage picture, from the top: the ink's rows 0.29, 0.52 and 0.75 of its height
// are the previous, current and next word's centres when no bend applies.
const ABOVE: Region = [0.1, 0.22, 0.9, 0.36];
const GAP: Region = [0, 0.37, 1, 0.43];
const MIDDLE: Region = [0.1, 0.44, 0.9, 0.6];
const BELOW: Region = [0.1, 0.68, 0.9, 0.82];

describe('the lyric stage in Chromium', () => {
  beforeEach(async () => {
    await openPage();
  });

  test('draws the current word in the middle, lit, and its neighbours above and below', async () => {
    await startStage();
    const frame = await render({ time: 4.5, fresh: true }, [ABOVE, GAP, MIDDLE, BELOW]);
    expect(frame.drew).toBe(true);
    expect(frame.gpu).toBe(true);
    const [above, gap, middle, below] = frame.stats as [RegionStats, RegionStats, RegionStats, RegionStats];
    expect(middle.inked).toBeGreaterThan(500);
    expect(middle.light).toBeGreaterThan(50);
    expect(middle.cy).toBeCloseTo(0.52, 1);
    expect(middle.cx).toBeCloseTo(0.5, 1);
    for (const neighbour of [above, below]) {
      expect(neighbour.inked).toBeGreaterThan(300);
      expect(neighbour.light).toBe(0);
    }
    expect(above.cy).toBeCloseTo(0.29, 1);
    expect(below.cy).toBeCloseTo(0.75, 1);
    expect(gap.inked).toBe(0);
    const visible = await page.evaluate(() => document.querySelector<HTMLElement>('canvas.lyric-canvas')?.style.visibility);
    expect(visible).toBe('visible');
  });

  test('before the first word the first two words wait below the middle, unlit', async () => {
    await startStage();
    const frame = await render({ time: -1, fresh: true }, [ABOVE, MIDDLE, BELOW]);
    const [above, middle, below] = frame.stats as [RegionStats, RegionStats, RegionStats];
    expect(above.inked).toBe(0);
    expect(middle.inked).toBe(0);
    expect(below.inked).toBeGreaterThan(300);
    expect(below.light).toBe(0);
  });

  test('"ship" tilts the picture: the word above slides right, the word below left', async () => {
    await startStage();
    const flat = await render({ time: 4.5, style: 'visual', reducedMotion: true, fresh: true }, [ABOVE, BELOW]);
    const ship = await render({ time: 4.5, style: 'ship', reducedMotion: true, fresh: true }, [ABOVE, BELOW]);
    const [flatAbove, flatBelow] = flat.stats as [RegionStats, RegionStats];
    const [shipAbove, shipBelow] = ship.stats as [RegionStats, RegionStats];
    // The vertex program moves ink row 0.29 to x 0.5248 and row 0.75 to x 0.4631 (0.5 unbent).
    expect(shipAbove.cx - flatAbove.cx).toBeCloseTo(0.0248, 2);
    expect(shipBelow.cx - flatBelow.cx).toBeCloseTo(-0.0369, 2);
  });

  test('"lens" magnifies the middle about 1.39 times', async () => {
    await startStage();
    const flat = await render({ time: 4.5, style: 'visual', reducedMotion: true, fresh: true }, [MIDDLE]);
    const lens = await render({ time: 4.5, style: 'lens', reducedMotion: true, fresh: true }, [[0.05, 0.38, 0.95, 0.68]]);
    const [flatMiddle] = flat.stats as [RegionStats];
    const [lensMiddle] = lens.stats as [RegionStats];
    const ratio = (lensMiddle.maxX - lensMiddle.minX) / (flatMiddle.maxX - flatMiddle.minX);
    expect(ratio).toBeGreaterThan(1.3);
    expect(ratio).toBeLessThan(1.42);
  });

  test('a paused track draws once, then no new frame until something in the key changes', async () => {
    await startStage();
    expect((await render({ time: 5.2, fresh: true })).drew).toBe(true);
    for (let i = 0; i < 4; i += 1) {
      await nextSlot();
      expect((await render({ time: 5.2 })).drew).toBe(false);
    }
    const changes: RenderArgs[] = [
      { time: 5.2, colour: '#30ff30' },
      { time: 5.2, colour: '#30ff30', style: 'ship' },
      { time: 5.2, colour: '#30ff30', style: 'ship', adaptive: false },
      { time: 5.2, colour: '#30ff30', style: 'ship', adaptive: false, reducedMotion: true },
      { time: 5.2, colour: '#30ff30', style: 'ship', adaptive: false, reducedMotion: true, variationKey: 'x|y|z' },
    ];
    for (const change of changes) {
      await nextSlot();
      expect((await render(change)).drew, JSON.stringify(change)).toBe(true);
      await nextSlot();
      expect((await render(change)).drew, JSON.stringify(change)).toBe(false);
    }
    // Immersive mode comes from the page, not from the arguments.
    for (const immersive of [true, false]) {
      await page.evaluate((on) => document.body.classList.toggle('immersive', on), immersive);
      await nextSlot();
      expect((await render(changes[changes.length - 1] as RenderArgs)).drew, `immersive ${immersive}`).toBe(true);
    }
  });

  test('draws at most once per frame slot while the words move', async () => {
    await startStage();
    // The page's clock in ms since the first drawing, and whether each frame drew.
    const frames: [number, number, boolean][] = [
      [0, 4.0, true],
      [8.3, 4.01, false],
      [15.9, 4.02, false],
      [15.92, 4.03, true],
      // Late by more than a slot: draws in slot 2 (33.3 ms), keeping the cadence, so the next is 50 ms.
      [40, 4.05, true],
      [49.0, 4.06, false],
      [49.3, 4.07, true],
      [60, 4.08, false],
    ];
    await clock(1000);
    expect((await render({ time: 3.9, fresh: true })).drew).toBe(true);
    for (const [at, time, drew] of frames) {
      await clock(2000 + at);
      if (at === 0) await page.evaluate(() => (globalThis as unknown as PageGlobals).stage.clear());
      expect((await render({ time })).drew, `at ${at} ms`).toBe(drew);
    }
  });

  test('context loss hands over to the lyric view and restore takes back', async () => {
    await startStage();
    expect((await render({ time: 4.5, fresh: true })).gpu).toBe(true);
    const canvasVisibility = (): Promise<string | undefined> =>
      page.evaluate(() => document.querySelector<HTMLCanvasElement>('#stage canvas.lyric-canvas')?.style.visibility);
    await contextEvent('loseContext', 'webglcontextlost');
    expect(await page.evaluate(() => document.getElementById('stage')?.classList.contains('gpu-lyrics'))).toBe(false);
    // The lost context's last picture would otherwise stay over the lyric view.
    expect(await canvasVisibility()).toBe('hidden');
    await nextSlot();
    const lost = await render({ time: 4.6 });
    expect(lost).toEqual(expect.objectContaining({ drew: false, gpu: false }));
    expect(await canvasVisibility()).toBe('hidden');
    await contextEvent('restoreContext', 'webglcontextrestored');
    // The same time as the last drawing: only the restore makes it draw again.
    const back = await render({ time: 4.5 }, [MIDDLE]);
    expect(back.drew).toBe(true);
    expect(back.gpu).toBe(true);
    expect(await canvasVisibility()).toBe('visible');
    expect(back.stats[0]?.light).toBeGreaterThan(50);
  });

  test('dispose removes the canvas and gpu-lyrics, and the stage stays quiet afterwards', async () => {
    await startStage();
    expect((await render({ time: 4.5, fresh: true })).gpu).toBe(true);
    const after = await page.evaluate(() => {
      const g = globalThis as unknown as PageGlobals;
      g.stage.dispose();
      g.stage.render(g.lines.slice(), 4.5, 'visual', false, '#ffffff');
      const stage = document.getElementById('stage') as HTMLElement;
      return { canvases: stage.querySelectorAll('canvas').length, gpu: stage.classList.contains('gpu-lyrics') };
    });
    expect(after).toEqual({ canvases: 0, gpu: false });
  });

  test('clear hides the picture and forgets the lines; the same list draws again after it', async () => {
    await startStage();
    expect((await render({ time: 4.5, fresh: true })).drew).toBe(true);
    const cleared = await page.evaluate(() => {
      const g = globalThis as unknown as PageGlobals;
      g.stage.clear();
      const stage = document.getElementById('stage') as HTMLElement;
      const canvas = stage.querySelector<HTMLCanvasElement>('canvas.lyric-canvas');
      return { gpu: stage.classList.contains('gpu-lyrics'), visibility: canvas?.style.visibility, first: stage.firstElementChild === canvas };
    });
    expect(cleared).toEqual({ gpu: false, visibility: 'hidden', first: true });
    const again = await render({ time: 4.5 });
    expect(again).toEqual(expect.objectContaining({ drew: true, gpu: true }));
  });

  test('lines without any timed entry leave gpu-lyrics off and the canvas hidden', async () => {
    await startStage([]);
    const frame = await render({ time: 1 });
    expect(frame).toEqual(expect.objectContaining({ drew: false, gpu: false }));
  });

  test('a resize redraws once even when paused; off screen nothing is drawn', async () => {
    await startStage();
    expect((await render({ time: 5.2, fresh: true })).drew).toBe(true);
    await nextSlot();
    expect((await render({ time: 5.2 })).drew).toBe(false);
    const size = await page.evaluate(async () => {
      const stage = document.getElementById('stage') as HTMLElement;
      stage.style.width = '600px';
      stage.style.height = '600px';
      await (globalThis as unknown as PageGlobals).mirlStage.settle();
      const gl = stage.querySelector('canvas')?.getContext('webgl2');
      return [gl?.drawingBufferWidth, gl?.drawingBufferHeight];
    });
    expect(size).toEqual([504, 456]);
    const resized = await render({ time: 5.2 }, [MIDDLE]);
    expect(resized.drew).toBe(true);
    expect(resized.stats[0]?.inked).toBeGreaterThan(300);

    await page.evaluate(async () => {
      const stage = document.getElementById('stage') as HTMLElement;
      stage.style.marginTop = '3000px';
      await (globalThis as unknown as PageGlobals).mirlStage.settle();
    });
    await nextSlot();
    expect((await render({ time: 5.2, colour: '#3030ff' })).drew).toBe(false);
    await page.evaluate(async () => {
      document.getElementById('stage')?.scrollIntoView();
      await (globalThis as unknown as PageGlobals).mirlStage.settle();
    });
    expect((await render({ time: 5.2, colour: '#3030ff' })).drew).toBe(true);
  });

  test('without WebGL the stage is inert: nothing added, never gpu-lyrics', async () => {
    const outcome = await page.evaluate(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, type: string, ...rest: unknown[]) {
        if (type === 'webgl2' || type === 'webgl') return null;
        return (original as (...args: unknown[]) => unknown).call(this, type, ...rest);
      } as typeof original;
      const g = globalThis as unknown as PageGlobals;
      const stage = document.getElementById('stage') as HTMLElement;
      const lyricStage = g.mirlStage.createLyricStage(stage);
      lyricStage.render([{ time: 0, text: 'a' }], 1, 'visual', false, '#ffffff');
      lyricStage.clear();
      lyricStage.dispose();
      return { children: stage.childElementCount, gpu: stage.classList.contains('gpu-lyrics') };
    });
    expect(outcome).toEqual({ children: 0, gpu: false });
  });
});

describe('the translation subtitle under the current entry', () => {
  /** Four whole lines three seconds apart. */
  const WHOLE_LINES: LyricLine[] = ['first line', 'second line', 'third line', 'fourth line'].map((text, i) => ({ time: i * 3, text }));
  // Under the current entry, where the picture has no ink without a subtitle: below the current
  // word's glyphs and above the next word's, or below the current line and above the next one.
  const WORD_BAND: Region = [0.1, 0.61, 0.9, 0.69];
  const LINE_BAND: Region = [0.1, 0.585, 0.9, 0.66];
  /** Everything from the top to the bottom of the current entry, which a subtitle leaves alone. */
  const UPPER: Region = [0, 0, 1, 0.6];
  const KINDS = [
    { kind: 'words', lines: WORD_LINES, time: 4.5, band: WORD_BAND },
    { kind: 'lines', lines: WHOLE_LINES, time: 4, band: LINE_BAND },
  ];

  beforeEach(async () => {
    await openPage();
  });

  /** Disposes the page's stage, if it made one: until then the global of that name is the #stage element. */
  function disposeStage(): void {
    ((globalThis as unknown as PageGlobals).stage as Partial<LyricStage> | undefined)?.dispose?.();
  }

  /** One drawing of the lines, every line given `extra`, on a fresh stage. */
  async function drawWith(lines: LyricLine[], time: number, extra: Partial<LyricLine>, regions: Region[]): Promise<Frame> {
    await page.evaluate(disposeStage);
    await startStage(lines.map((line) => ({ ...line, ...extra })));
    return render({ time, fresh: true }, regions);
  }

  test.each(KINDS.flatMap((k) => [
    { ...k, name: 'a translation', extra: { translation: 'the words, translated' } },
    { ...k, name: 'a romanisation', extra: { romanisation: 'kotoba no yomi' } },
    { ...k, name: 'both', extra: { romanisation: 'kotoba no yomi', translation: 'the words, translated' } },
  ]))('$kind with $name: ink in the band under the current entry, the entry and those above unchanged', async ({ lines, time, band, extra }) => {
    const plain = await drawWith(lines, time, {}, [band, UPPER, GAP]);
    const subtitled = await drawWith(lines, time, extra, [band, UPPER, GAP]);
    expect(plain.drew && subtitled.drew).toBe(true);
    const [plainBand, plainUpper, plainGap] = plain.stats as [RegionStats, RegionStats, RegionStats];
    const [subBand, subUpper, subGap] = subtitled.stats as [RegionStats, RegionStats, RegionStats];
    expect(plainBand.inked).toBe(0);
    expect(subBand.inked).toBeGreaterThan(400);
    // Plain accent, no light gradient: only the sung entry is lit.
    expect(subBand.light).toBe(0);
    // Centred under the entry, which rests in the middle.
    expect((subBand.minX + subBand.maxX) / 2).toBeCloseTo(0.5, 1);
    expect(subUpper).toEqual(plainUpper);
    // Every line has one, yet the entry above shows none: the gap under it stays empty.
    expect(subGap.inked).toBe(0);
    expect(plainGap.inked).toBe(0);
  });

  test.each(KINDS)('$kind: the romanisation comes first, the translation on a row of its own', async ({ lines, time, band }) => {
    const roman = { romanisation: 'kotoba no yomi' };
    const words = { translation: 'the words, translated' };
    const below: Region = [0, band[1], 1, 1];
    const [romanOnly] = (await drawWith(lines, time, roman, [band])).stats as [RegionStats];
    const [wordsOnly] = (await drawWith(lines, time, words, [band])).stats as [RegionStats];
    const [both, bothBelow] = (await drawWith(lines, time, { ...roman, ...words }, [band, below])).stats as [RegionStats, RegionStats];
    expect(both).toEqual(romanOnly);
    expect(wordsOnly).not.toEqual(romanOnly);
    const [romanBelow] = (await drawWith(lines, time, roman, [below])).stats as [RegionStats];
    expect(bothBelow.inked).toBeGreaterThan(romanBelow.inked + 300);
  });

  test('a long translation is wrapped inside the ink, not cut off at its edges', async () => {
    const translation = Array.from({ length: 12 }, (_, i) => `word${i}`).join(' ');
    const frame = await drawWith(WORD_LINES, 4.5, { translation }, [WORD_BAND, [0, 0.6, 1, 1]]);
    const [firstRow, all] = frame.stats as [RegionStats, RegionStats];
    expect(firstRow.inked).toBeGreaterThan(400);
    // The ink canvas keeps 90 px either side of 1020 px of text: 0.075 of its width.
    expect(all.minX).toBeGreaterThan(0.07);
    expect(all.maxX).toBeLessThan(0.93);
    expect(firstRow.maxX - firstRow.minX).toBeGreaterThan(0.5);
  });

  test.each(KINDS)('$kind: blank fields draw the very picture of lines without them', async ({ lines, time }) => {
    const pictures = await page.evaluate(
      async ({ lines, time }) => {
        const g = globalThis as unknown as PageGlobals;
        const api = g.mirlStage;
        const picture = async (shown: LyricLine[]): Promise<Fixture.Pixels> => {
          // Until a stage is made, the global of that name is the #stage element.
          (g.stage as Partial<LyricStage> | undefined)?.dispose?.();
          api.setClock(1000);
          g.stage = api.createLyricStage(document.getElementById('stage') as HTMLElement);
          await api.settle();
          g.stage.render(shown, time, 'lens-visual', false, '#ff3030', 'id|Song|Artist', true);
          return api.readCanvas(document.querySelector('canvas.lyric-canvas') as HTMLCanvasElement);
        };
        const plain = await picture(lines);
        const blank = await picture(lines.map((line) => ({ ...line, translation: '  ', romanisation: '' })));
        return api.difference(plain, blank, 0);
      },
      { lines, time },
    );
    expect(pictures.inked).toBeGreaterThan(1000);
    expect(pictures.max).toBe(0);
  });

  test('looks right: a screenshot of each kind with both texts', async () => {
    mkdirSync(SHOTS, { recursive: true });
    const both = { romanisation: 'kotoba no yomi', translation: 'the words of this line, translated into another language' };
    for (const { kind, lines, time } of KINDS) {
      const frame = await drawWith(lines, time, both, [[0, 0.6, 1, 1]]);
      expect(frame.stats[0]?.inked).toBeGreaterThan(1000);
      await page.screenshot({ path: `${SHOTS}subtitle-${kind}.png` });
    }
  });
});

/** Where the vertex program puts a point of the ink (fractions from the top left) with `ship` 1. */
function shipPlace(inkX: number, inkY: number): [number, number] {
  const x = 2 * inkX - 1;
  const y = 1 - 2 * inkY;
  const w = 1 + y * 0.24;
  return [((x + y * 0.13) / w + 1) / 2, (1 - (y * 0.9) / w) / 2];
}

/** Where the lens shows a point of the ink: the p whose lookup 0.5 + 0.5 p (0.72 + 0.36 |p|²) lands on it. */
function lensPlace(inkX: number, inkY: number): [number, number] {
  const qx = 2 * inkX - 1;
  const qy = 1 - 2 * inkY;
  const q = Math.hypot(qx, qy);
  let s = q / 0.72;
  for (let i = 0; i < 30; i += 1) s -= (s * (0.72 + 0.36 * s * s) - q) / (0.72 + 1.08 * s * s);
  const k = q === 0 ? 1 / 0.72 : s / q;
  return [(qx * k + 1) / 2, (1 - qy * k) / 2];
}

describe('the bending shaders at known places', () => {
  const SPOTS: { at: [number, number]; colour: [number, number, number] }[] = [
    { at: [0.2, 0.25], colour: [255, 0, 0] },
    { at: [0.8, 0.3], colour: [0, 255, 0] },
    { at: [0.5, 0.5], colour: [0, 0, 255] },
    { at: [0.3, 0.72], colour: [255, 255, 0] },
    { at: [0.75, 0.68], colour: [255, 0, 255] },
  ];

  beforeAll(async () => {
    await openPage();
  });

  /** Squares of colour at the spots of a 1200 × 675 ink, seen through the direct path on a 756 × 425 quad. */
  interface Look {
    probes: number[][];
    /** Where each spot's colour shows, in fractions of the picture. */
    centres: [number, number][];
  }

  /** Squares of colour at the spots of a 1200 × 675 ink, seen through the direct path on a 756 × 425 quad. */
  function look(lens: number, ship: number, probes: [number, number][], fill = false): Promise<Look> {
    return page.evaluate(
      ({ lens, ship, probes, spots, fill }) => {
        const api = (globalThis as unknown as PageGlobals).mirlStage;
        const made = api.createInkCanvas(675);
        if (!made) throw new Error('no 2D context');
        const { canvas: ink, context } = made;
        if (fill) {
          context.fillStyle = '#ffffff';
          context.fillRect(0, 0, 1200, 675);
        }
        for (const spot of spots) {
          context.fillStyle = `rgb(${spot.colour.join(',')})`;
          context.fillRect(spot.at[0] * 1200 - 10, spot.at[1] * 675 - 10, 20, 20);
        }
        const graphics = api.createStageGraphics(ink);
        graphics.renderer.setPixelRatio(1);
        graphics.renderer.setSize(756, 425, false);
        graphics.uniforms.lens.value = lens;
        graphics.uniforms.ship.value = ship;
        graphics.draw();
        const pixels = api.readCanvas(graphics.renderer.domElement);
        graphics.dispose();
        return {
          probes: probes.map(([x, y]) => api.pixelAt(pixels, x, y)),
          centres: spots.map((spot) => api.colourCentre(pixels, spot.colour)),
        };
      },
      { lens, ship, probes, spots: SPOTS, fill },
    );
  }

  test.each([
    { name: 'flat', lens: 0, ship: 0, place: (x: number, y: number): [number, number] => [x, y] },
    { name: 'ship', lens: 0, ship: 1, place: shipPlace },
    { name: 'lens', lens: 1, ship: 0, place: lensPlace },
  ])('$name puts each spot where the program says', async ({ lens, ship, place }) => {
    const places = SPOTS.map((s) => place(...s.at));
    const seen = await look(lens, ship, places);
    SPOTS.forEach((spot, i) => {
      const [x, y] = places[i] as [number, number];
      const [cx, cy] = seen.centres[i] as [number, number];
      // Within a pixel and a half of the place the program gives, and in the spot's own colour there.
      expect(Math.abs(cx - x) * 756, `x of the spot at ${spot.at.join(', ')}`).toBeLessThan(1.5);
      expect(Math.abs(cy - y) * 425, `y of the spot at ${spot.at.join(', ')}`).toBeLessThan(1.5);
      expect(seen.probes[i], `colour at ${spot.at.join(', ')}`).toEqual([...spot.colour, 255]);
    });
  });

  test('ship moves spots away from their flat places', async () => {
    // Spots that the tilt carries further than their own half width (about 0.025 of the picture).
    const moved = SPOTS.filter((s) => {
      const [x, y] = shipPlace(...s.at);
      return Math.max(Math.abs(x - s.at[0]), Math.abs(y - s.at[1])) > 0.04;
    });
    expect(moved.length).toBeGreaterThanOrEqual(2);
    const seen = await look(0, 1, moved.map((s) => s.at));
    for (const pixel of seen.probes) expect(pixel[3]).toBe(0);
  });

  test('top and bottom fade over the last 15%, measured on the quad; the lens leaves an empty border', async () => {
    const flat = await look(0, 0, [[0.5, 0.1], [0.5, 0.5], [0.5, 0.95], [0.5, 0.999]], true);
    // p.y 0.8 and -0.9: 1 - smoothstep(0.7, 1, |p.y|) = 0.741 and 0.259.
    const alphas = flat.probes.map((p) => p[3] ?? NaN);
    [189, 255, 66, 0].forEach((expected, i) => expect(Math.abs((alphas[i] ?? NaN) - expected)).toBeLessThanOrEqual(1));
    const lens = await look(1, 0, [[0.01, 0.5], [0.05, 0.5], [0.02, 0.02], [0.5, 0.5]], true);
    expect(lens.probes.map((p) => p[3])).toEqual([0, 255, 0, 255]);
  });
});

describe('the direct upload against three.js default upload', () => {
  beforeAll(async () => {
    await openPage();
  });

  test.each([
    { style: 'visual', lens: 0, ship: 0 },
    { style: 'lens-visual', lens: 1, ship: 0 },
    { style: 'ship', lens: 0, ship: 1 },
  ])('draws the same picture in $style', async ({ style, lens, ship }) => {
    // Line 1's long word is featured: the picture holds plain neighbours, the glowing current word and its orbit.
    const lines: LyricLine[] = [
      { time: 0, text: 'time to go', words: [{ time: 0, text: 'time', end: 0.4 }, { time: 0.5, text: 'to', end: 0.9 }] },
      { time: 1, text: 'love me now', words: [{ time: 1, text: 'love', end: 3 }, { time: 3, text: 'me now', end: 3.5 }] },
      { time: 4, text: 'a whole line without words that runs on and on past the edge' },
    ];
    const outcome = await page.evaluate(
      ({ lines, style, lens, ship }) => {
        const api = (globalThis as unknown as PageGlobals).mirlStage;
        const made = api.createInkCanvas(675);
        if (!made) throw new Error('no 2D context');
        const { canvas: ink, context } = made;
        api.drawInk(context, api.inkFrameAt(lines, 2, 675, style, '#a5cee8', { variationKey: 'p|t|a' }), new Map(), api.createGlowCache());
        const pictures = (['three-default', 'direct'] as const).map((path) => {
          const graphics = api.benchGraphics(ink, path);
          graphics.renderer.setSize(756, 425, false);
          graphics.uniforms.lens.value = lens;
          graphics.uniforms.ship.value = ship;
          graphics.draw();
          const pixels = api.readCanvas(graphics.renderer.domElement);
          graphics.dispose();
          return pixels;
        });
        const [usual, direct] = pictures as [Fixture.Pixels, Fixture.Pixels];
        return api.difference(usual, direct, 2);
      },
      { lines, style, lens, ship },
    );
    expect(outcome.inked).toBeGreaterThan(10_000);
    expect(outcome.over).toBe(0);
    expect(outcome.max).toBeLessThanOrEqual(2);
  });
});

describe('the glow cast once against the canvas shadow of every fill', () => {
  beforeAll(async () => {
    await openPage();
  });

  // Word 'love' turns and grows as the picture slides onto it; the whole line is lit in two rows.
  const lines: LyricLine[] = [
    { time: 0, text: 'time to go', words: [{ time: 0, text: 'time', end: 0.4 }, { time: 0.5, text: 'to', end: 0.9 }] },
    { time: 1, text: 'love me now', words: [{ time: 1, text: 'love', end: 3 }, { time: 3, text: 'me now', end: 3.5 }] },
    { time: 4, text: 'a whole line without words that runs on and on past the edge of the stage', end: 8 },
  ];

  test.each([
    { name: 'a word sliding in and growing', times: [1.0, 1.03, 1.06, 1.1, 1.2, 1.5], immersive: false },
    { name: 'a word held, immersive', times: [2, 2.2, 2.4], immersive: true },
    { name: 'a line in two rows', times: [4.1, 4.3, 5], immersive: false },
  ])('gives the same picture: $name', async ({ times, immersive }) => {
    const outcome = await page.evaluate(
      ({ lines, times, immersive }) => {
        const api = (globalThis as unknown as PageGlobals).mirlStage;
        const cached = api.createInkCanvas(675);
        const shadowed = api.createInkCanvas(675);
        if (!cached || !shadowed) throw new Error('no 2D context');
        const glows = api.createGlowCache();
        // Over the stage's dark ground, as it is seen: a faint pixel's colour alone says little.
        const seen = document.createElement('canvas');
        seen.width = 1200;
        seen.height = 675;
        const ground = seen.getContext('2d');
        if (!ground) throw new Error('no 2D context');
        const pixels = (context: CanvasRenderingContext2D): Fixture.Pixels => {
          ground.fillStyle = '#020910';
          ground.fillRect(0, 0, 1200, 675);
          ground.drawImage(context.canvas, 0, 0);
          const image = ground.getImageData(0, 0, 1200, 675);
          return { width: 1200, height: 675, data: new Uint8Array(image.data.buffer) };
        };
        return times.map((time) => {
          const frame = api.inkFrameAt(lines, time, 675, 'lens-visual', '#a5cee8', { variationKey: 'p|t|a', immersive });
          api.drawInk(cached.context, frame, new Map(), glows);
          api.drawInk(shadowed.context, frame, new Map(), api.shadowGlow);
          return api.difference(pixels(shadowed.context), pixels(cached.context), 12);
        });
      },
      { lines, times, immersive },
    );
    for (const seen of outcome) {
      // A glow laid unsmoothed and turned, within 5 % of its blur, differs by up to about 25 levels
      // on a few thousand values at most. A glow cut, shifted, missing or blurred at the wrong scale
      // differs by 80 levels and more, over tens of thousands.
      expect(seen.over).toBeLessThan(4000);
      expect(seen.max).toBeLessThanOrEqual(32);
    }
  });
});
