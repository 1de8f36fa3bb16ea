import { describe, expect, test } from 'vitest';
import { translationBomb, ttmlBombs } from './fixtures/ttml-bombs';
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
  test.each(ttmlBombs())('$name: each node read a bounded number of times, one word', ({ text, syllables, letters: length }) => {
    expect(text.length).toBeLessThanOrEqual(2_000_000);
    const doc = new DOMParser().parseFromString(text, 'application/xml');
    const count: WalkCount = { visits: 0 };
    const read = readTtmlDocument(doc, { count });
    const nodes = nodeCount(doc);
    expect(nodes).toBeGreaterThan(syllables * 2);
    expect(count.visits).toBeLessThanOrEqual(2 * nodes);

    const letters = 'a'.repeat(length);
    const expected = { lines: [{ time: 0, end: 100, text: letters, words: [{ time: 1, text: letters, end: 2 }] }], duration: Number.NaN };
    expect(read).toEqual(expected);
    expect(parseTtml(text)).toEqual(expected);
  });
});

test('lines sharing one key with a head of as many texts for it each take the chosen one', () => {
  const { text, syllables } = translationBomb();
  expect(text.length).toBeLessThanOrEqual(2_000_000);
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  const { lines } = readTtmlDocument(doc, { language: 'en-US' });
  expect(lines).toHaveLength(syllables);
  // No page language matches, so the file's first language, the head's, is chosen for every line.
  expect(lines.every((line) => line.translation === 'h' && line.translationLanguage === 'hd')).toBe(true);
  // Chosen by one line's own span, the others lack it and show their own first.
  const chosen = readTtmlDocument(doc, { language: 'l7' }).lines.map((line) => line.translationLanguage);
  expect(chosen.slice(6, 9)).toEqual(['l6', 'l7', 'l8']);
}, 120_000);
