import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { parseLrc, removeGroups } from './lrc';
import type { LyricLine } from './model';

describe('parseLrc time tags', () => {
  test.each<[string, number]>([
    ['[00:12.50]Hello', 12.5],
    ['[00:12.5]Hello', 12.5],
    ['[00:12.05]Hello', 12.05],
    ['[00:12.500]Hello', 12.5],
    ['[00:12:50]Hello', 12.5],
    ['[1:02]Hello', 62],
    ['[123:00]Hello', 7380],
    ['  [00:01.00]  Hello  ', 1],
    ['Hello [00:03.00]', 3],
    ['[ar:Someone][00:04.00][offset:+500]Hello', 4],
  ])('%j starts at %d s', (source, time) => {
    expect(parseLrc(source)).toEqual([{ time, text: 'Hello' }]);
  });

  test.each<[string]>([
    ['[00:75.00]Text'],
    ['[00:60.00]Text'],
    ['[00:12.1234]Text'],
    ['[00:5.00]Text'],
    ['[00:12]'],
    ['[00:12]   [note]  '],
    ['[ar:Someone]'],
    ['[offset:+500]'],
    ['Plain words'],
    ['[00:12]<00:12.00>'],
    ['[-1:00]Text'],
    ['[aa:12]Text'],
  ])('%j gives no line', (source) => {
    expect(parseLrc(source)).toEqual([]);
  });

  test('bracketed text of any kind is removed, unclosed brackets and angle-free text stay', () => {
    expect(parseLrc('[00:01]Hi [x] there [00:12.1234] [open')).toEqual([{ time: 1, text: 'Hi  there  [open' }]);
  });

  test('several tags repeat the text at each valid time, without words', () => {
    expect(parseLrc('[00:10.00][00:20.00]Chorus')).toEqual([
      { time: 10, text: 'Chorus' },
      { time: 20, text: 'Chorus' },
    ]);
    expect(parseLrc('[00:10.00]<00:10.00>Cho<00:10.50>rus[00:20.00]')).toEqual([
      { time: 10, text: 'Chorus' },
      { time: 20, text: 'Chorus' },
    ]);
  });

  test('a tag of 60 seconds or more still counts as a tag, so the valid one gets no words', () => {
    expect(parseLrc('[00:10.00][00:61.00]<00:10.00>Hi<00:11.00>')).toEqual([{ time: 10, text: 'Hi' }]);
  });

  test('lines split at line feeds with an optional carriage return, not at a lone one', () => {
    expect(parseLrc('[00:01]One\r\n[00:02]Two\n[00:03]Three\r[00:04]Four')).toEqual([
      { time: 1, text: 'One' },
      { time: 2, text: 'Two' },
      { time: 3, text: 'Three\rFour' },
      { time: 4, text: 'Three\rFour' },
    ]);
  });

  test('lines come out sorted, equal times in file order', () => {
    const lines = parseLrc('[00:09]c\n[00:01]a\n[00:05]b1\n[00:02][00:05]x\n[00:05]b2');
    expect(lines.map((l) => `${l.time}:${l.text}`)).toEqual(['1:a', '2:x', '5:b1', '5:x', '5:b2', '9:c']);
  });
});

describe('parseLrc word stamps', () => {
  test.each<[string, string, LyricLine]>([
    [
      'words with a final closing stamp',
      '[00:01.00]<00:01.00>Hel<00:01.40>lo <00:01.80>world<00:02.50>',
      {
        time: 1,
        text: 'Hello world',
        words: [
          { time: 1, text: 'Hel', end: 1.4 },
          { time: 1.4, text: 'lo ', end: 1.8 },
          { time: 1.8, text: 'world', end: 2.5 },
        ],
      },
    ],
    [
      'a stamp of 60 seconds or more is ignored with its text, so the word before runs on',
      '[00:01.00]<00:01.00>one <01:61.00>two <00:60.00>too <00:03.00>three',
      {
        time: 1,
        text: 'one two too three',
        words: [
          { time: 1, text: 'one ', end: 3 },
          { time: 3, text: 'three' },
        ],
      },
    ],
    [
      'text before the first stamp belongs to no word; the last word stays open',
      '[00:02]Oh <00:02.5>yeah',
      { time: 2, text: 'Oh yeah', words: [{ time: 2.5, text: 'yeah' }] },
    ],
    [
      'fractions read as decimals; a colon fraction or four digits is no stamp',
      '[00:00]<00:01.05>a<00:01.5>b<00:01.500>c<00:01:50>d<00:01.1234>e',
      {
        time: 0,
        text: 'abcde',
        words: [
          { time: 1.05, text: 'a', end: 1.5 },
          { time: 1.5, text: 'b', end: 1.5 },
          { time: 1.5, text: 'c' },
        ],
      },
    ],
    [
      'stamps out of order give words sorted by time, equal times in order',
      '[00:00]<00:03>c<00:01>a<00:03>d',
      {
        time: 0,
        text: 'cad',
        words: [
          { time: 1, text: 'a', end: 3 },
          { time: 3, text: 'c', end: 1 },
          { time: 3, text: 'd' },
        ],
      },
    ],
    [
      'blanks count as word text; a stamp with no text makes no word, and every stamp moves the last end',
      '[00:00]<00:01>a<00:02> <00:03><00:04>b',
      {
        time: 0,
        text: 'a b',
        words: [
          { time: 1, text: 'a', end: 2 },
          { time: 2, text: ' ', end: 4 },
          { time: 4, text: 'b' },
        ],
      },
    ],
    [
      'stamps inside brackets are removed with the bracket',
      '[00:00]<00:01>a[<00:02>x]<00:03>b',
      {
        time: 0,
        text: 'ab',
        words: [
          { time: 1, text: 'a', end: 3 },
          { time: 3, text: 'b' },
        ],
      },
    ],
  ])('%s', (_name, source, line) => {
    expect(parseLrc(source)).toEqual([line]);
  });
});

describe('removeGroups', () => {
  test('removes each group from an opener to the next closer, as the pattern form would', () => {
    const text = fc.string({ unit: fc.constantFrom('[', ']', '<', '>', 'a', ' ') });
    fc.assert(
      fc.property(text, (source) => {
        expect(removeGroups(source, '[', ']')).toBe(source.replace(/\[[^\]]*\]/g, ''));
        expect(removeGroups(source, '<', '>')).toBe(source.replace(/<[^>]*>/g, ''));
      }),
    );
  });
});
