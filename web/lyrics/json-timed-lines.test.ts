import { describe, expect, it } from 'vitest';
import { readJsonTimedLines } from './json-timed-lines';

type Word = { text: unknown; start: unknown; end: unknown };

function line(text: string, start: number, end: number, words?: Word[]) {
  return words === undefined ? { text, start, end } : { text, start, end, words };
}

const w = (text: string | null, start: number, end: number): Word => ({ text, start, end });

describe('readJsonTimedLines', () => {
  it('turns milliseconds into seconds and sorts the lines by time', () => {
    const lines = readJsonTimedLines(
      [line('Second', 5000, 7000), line('First', 1000, 3000, [w('First', 1000, 3000)])],
      200,
    );
    expect(lines).toEqual([
      { time: 1, end: 3, text: 'First', words: [{ time: 1, end: 3, text: 'First' }] },
      { time: 5, end: 7, text: 'Second' },
    ]);
  });

  it.each([
    ['syllables spelling the text', 'Hello', [w('Hel', 1000, 1200), w('lo', 1200, 1500)], true],
    ['words whose blanks differ from the text', 'Hello  world', [w('Hello', 1000, 1200), w(' world ', 1200, 1500)], true],
    ['words spelling another text', 'Hello world', [w('Hello', 1000, 1200), w('you', 1200, 1500)], false],
    ['a third word starting before the second', 'a b c', [w('a', 1000, 1100), w('b', 1300, 1400), w('c', 1200, 1500)], false],
    ['a word starting before its line', 'Hello', [w('Hello', 900, 1500)], false],
    ['a word ending after its line', 'Hello', [w('Hello', 1000, 2100)], false],
    ['a word ending before it starts', 'Hello', [w('Hello', 1200, 1100)], false],
    ['a blank word', 'Hello', [w('Hello', 1000, 1200), w(' ', 1200, 1300)], false],
    ['a word without a text', 'Hello', [w('Hello', 1000, 1200), w(null, 1200, 1300)], false],
    ['an empty word list', 'Hello', [], false],
    ['words starting together, one of no length', 'ab', [w('a', 1000, 1000), w('b', 1000, 2000)], true],
  ])('%s: keeps words %s', (_name, text, words, kept) => {
    const [read] = readJsonTimedLines([line(text, 1000, 2000, words)], 200);
    expect(read).toMatchObject({ time: 1, end: 2, text });
    expect(read?.words !== undefined).toBe(kept);
  });

  it.each([
    [1000, true],
    [1001, false],
  ])('gives a line of %d words its words: %s', (count, kept) => {
    const words = Array.from({ length: count }, (_, i) => w('a', 1000 + i, 1000 + i));
    const [read] = readJsonTimedLines([line('a'.repeat(count), 1000, 3000, words)], 200);
    expect(read?.words?.length).toBe(kept ? count : undefined);
  });

  it.each([
    ['a blank text', line('  ', 1000, 2000)],
    ['a missing text', { start: 1000, end: 2000 }],
    ['an end before the start', line('Hi', 2000, 1000)],
    ['a negative start', line('Hi', -1, 1000)],
    ['a time past the length and its 2 s', line('Hi', 1000, 202_001)],
    ['a time given as text', { text: 'Hi', start: '1000', end: 2000 }],
    ['something that is no line', 'Hi'],
  ])('drops a line with %s', (_name, item) => {
    expect(readJsonTimedLines([item, line('Kept', 1000, 202_000)], 200).map((l) => l.text)).toEqual(['Kept']);
  });

  it.each([
    ['a list of 10,001 lines', Array.from({ length: 10_001 }, (_, i) => line('x', i, i + 1))],
    ['no list', { lines: [] }],
  ])('gives nothing for %s', (_name, lines) => {
    expect(readJsonTimedLines(lines, 200)).toEqual([]);
  });

  it('reads a list of exactly 10,000 lines', () => {
    const lines = Array.from({ length: 10_000 }, (_, i) => line('x', i, i + 1));
    expect(readJsonTimedLines(lines, 200)).toHaveLength(10_000);
  });
});
