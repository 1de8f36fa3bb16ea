/**
 * Parse times of TTML documents built to make a reader do work out of
 * proportion to their size, in jsdom and in Chromium (whose XML parser the
 * app's web view shares), beside the XML parser alone on the same text.
 * Run from web/: npx tsx bench/bombs.ts
 */
import { fileURLToPath } from 'node:url';
import { JSDOM } from 'jsdom';
import { bundleForPage } from '../testing/bundle';
import { launchChromium } from '../testing/chromium';
import { translationBomb, ttmlBombs } from '../lyrics/fixtures/ttml-bombs';
import { parseTtml } from '../lyrics/ttml';

const { window } = new JSDOM('');
Object.assign(globalThis, { DOMParser: window.DOMParser });

const ROUNDS = 3;

const PAGE_TIMER = `function bestMs(run) {
  let best = Infinity;
  for (let round = 0; round < ${ROUNDS}; round += 1) {
    const start = performance.now();
    run();
    best = Math.min(best, performance.now() - start);
  }
  return best;
}`;

function bestMs(run: () => unknown): number {
  let best = Number.POSITIVE_INFINITY;
  for (let round = 0; round < ROUNDS; round += 1) {
    const start = performance.now();
    run();
    best = Math.min(best, performance.now() - start);
  }
  return best;
}

function report(where: string, name: string, size: number, parse: number, floor: number): void {
  const megabytes = (size / 1e6).toFixed(2);
  const times = `parseTtml ${parse.toFixed(1).padStart(7)} ms   DOMParser alone ${floor.toFixed(1).padStart(7)} ms`;
  console.log(`  ${where.padEnd(9)} ${name.padEnd(58)} ${megabytes} MB  ${times}`);
}

async function main(): Promise<void> {
  const bombs = [...ttmlBombs(), translationBomb()];
  console.log(`TTML bombs, best of ${ROUNDS}`);
  for (const bomb of bombs) {
    const parse = bestMs(() => parseTtml(bomb.text));
    const floor = bestMs(() => new window.DOMParser().parseFromString(bomb.text, 'application/xml'));
    report('jsdom', bomb.name, bomb.text.length, parse, floor);
  }

  const script = await bundleForPage(fileURLToPath(new URL('../lyrics/ttml.ts', import.meta.url)), 'mirlTtml');
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.setContent('<!doctype html><title>bombs</title>');
    await page.addScriptTag({ content: script });
    // Plain text, so the bundler's helpers never reach the page.
    await page.addScriptTag({ content: PAGE_TIMER });
    for (const bomb of bombs) {
      const [parse, floor] = (await page.evaluate(`[
        bestMs(() => mirlTtml.parseTtml(${JSON.stringify(bomb.text)})),
        bestMs(() => new DOMParser().parseFromString(${JSON.stringify(bomb.text)}, 'application/xml')),
      ]`)) as [number, number];
      report('Chromium', bomb.name, bomb.text.length, parse, floor);
    }
  } finally {
    await browser.close();
  }
}

await main();
