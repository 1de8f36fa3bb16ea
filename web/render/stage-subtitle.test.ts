import { describe, expect, test } from 'vitest';
import type { LyricLine } from '../lyrics/model';
import { planFrame } from './stage-frame';
import { expandStageEntries } from './stage-math';
import { breakPieces, subtitleTexts, wrapRows } from './stage-subtitle';

const line = (extra: Partial<LyricLine>): LyricLine => ({ time: 0, text: 'sung', ...extra });

describe('subtitleTexts', () => {
  test.each([
    { name: 'no line', line: undefined, texts: [] },
    { name: 'neither field', line: line({}), texts: [] },
    { name: 'a translation', line: line({ translation: ' the words ' }), texts: ['the words'] },
    { name: 'a romanisation', line: line({ romanisation: 'kotoba' }), texts: ['kotoba'] },
    { name: 'both, romanisation first', line: line({ translation: 'the words', romanisation: 'kotoba' }), texts: ['kotoba', 'the words'] },
    { name: 'blank fields', line: line({ translation: '  ', romanisation: '' }), texts: [] },
  ])('$name', ({ line, texts }) => {
    expect(subtitleTexts(line)).toEqual(texts);
  });
});

describe('wrapRows', () => {
  // Ten units a character, so a limit of 100 holds ten characters.
  const measure = (row: string): number => row.length * 10;

  test.each([
    { name: 'a text that fits stays one row', text: 'short text', rows: ['short text'] },
    { name: 'rows fill greedily, cut at blanks', text: 'one two three four five six', rows: ['one two', 'three four', 'five six'] },
    { name: 'exactly the limit still fits', text: 'abcde fghi', rows: ['abcde fghi'] },
    { name: 'a word longer than the limit keeps a row of its own', text: 'a incomprehensible b', rows: ['a', 'incomprehensible', 'b'] },
    { name: 'punctuation stays with its word', text: 'hello there, friend', rows: ['hello', 'there,', 'friend'] },
    { name: 'runs of blanks are not drawn at the cuts', text: 'abcdef    ghijkl', rows: ['abcdef', 'ghijkl'] },
  ])('$name', ({ text, rows }) => {
    const wrapped = wrapRows(text, measure, 100);
    expect(wrapped).toEqual(rows);
    for (const row of wrapped) if (row.includes(' ')) expect(measure(row)).toBeLessThanOrEqual(100);
  });

  test('a script without blanks is cut between its words', () => {
    const text = '今日は良い天気ですね。明日も晴れるでしょう。';
    const rows = wrapRows(text, measure, 100);
    expect(rows.length).toBeGreaterThan(1);
    expect(rows.join('')).toBe(text);
    for (const row of rows) expect(measure(row)).toBeLessThanOrEqual(100);
  });

  test('pieces put back together give the text', () => {
    for (const text of ['a, b; c', '  lead and trail  ', 'one', '今日は良い天気']) expect(breakPieces(text).join('')).toBe(text);
  });
});

describe('the frame\'s subtitle', () => {
  const options = { style: 'visual', reducedMotion: false, colour: '#ffffff', variationKey: '', adaptive: true, immersive: false };
  const lines: LyricLine[] = [
    { time: 0, text: 'one two', words: [{ time: 0, text: 'one', end: 1 }, { time: 1, text: 'two', end: 2 }], translation: 'un deux' },
    { time: 3, text: 'three', romanisation: 'san', translation: 'trois' },
    { time: 5, text: 'four' },
  ];
  const entries = expandStageEntries(lines);

  test.each([
    { time: -1, subtitle: [] },
    { time: 0.5, subtitle: ['un deux'] },
    { time: 1.5, subtitle: ['un deux'] },
    { time: 3.5, subtitle: ['san', 'trois'] },
    { time: 6, subtitle: [] },
  ])('at $time s it is the current entry\'s line\'s', ({ time, subtitle }) => {
    expect(planFrame(lines, entries, time, 900, options).subtitle).toEqual(subtitle);
  });
});
