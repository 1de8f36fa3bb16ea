import { describe, expect, test } from 'vitest';
import { ttmlBombs } from './fixtures/ttml-bombs';
import { parseTtml } from './ttml';
import { readTtmlDocument } from './ttml-read';
import type { WalkCount } from './ttml-walk';

/** Every node of the document, counted apart from the reader. */
function nodeCount(doc: Document): number {
  let count = 0;
  const walker = doc.createTreeWalker(doc, NodeFilter.SHOW_ALL);
  while (walker.nextNode()) count += 1;
  return count;
}

// Counted, not timed: a reader that walks a subtree again for every
// paragraph or span it holds reads these documents many times over.
describe('documents built to make the reader work', { timeout: 120_000 }, () => {
  test.each(ttmlBombs())('$name: each node read a bounded number of times, one word', ({ text, syllables }) => {
    expect(text.length).toBeLessThanOrEqual(2_000_000);
    const doc = new DOMParser().parseFromString(text, 'application/xml');
    const count: WalkCount = { visits: 0 };
    const read = readTtmlDocument(doc, { count });
    const nodes = nodeCount(doc);
    expect(nodes).toBeGreaterThan(syllables * 2);
    expect(count.visits).toBeLessThanOrEqual(2 * nodes);

    const letters = 'a'.repeat(syllables);
    const expected = { lines: [{ time: 0, end: 100, text: letters, words: [{ time: 1, text: letters, end: 2 }] }], duration: Number.NaN };
    expect(read).toEqual(expected);
    expect(parseTtml(text)).toEqual(expected);
  });
});
