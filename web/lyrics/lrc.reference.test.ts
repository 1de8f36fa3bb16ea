/**
 * parseLrc reads its stamps by hand for speed; this checks it against the
 * pattern form it replaced, kept here as the reference, on texts built from
 * stamps with every digit count around the limits, both fraction separators,
 * stray brackets and every kind of line end.
 */
import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { parseLrc, removeGroups } from './lrc';
import type { LyricLine, LyricWord } from './model';

const TIME_TAG = /\[(\d+):(\d{2})(?:[.:](\d{1,3}))?\]/g;
const WORD_STAMP = /<(\d+):(\d{2})(?:\.(\d{1,3}))?>([^<]*)/g;

function referenceSeconds(minutes: string, seconds: string, digits: string | undefined): number | undefined {
  const s = Number(seconds);
  if (s >= 60) return undefined;
  const t = Number(minutes) * 60 + s + (digits ? Number(`0.${digits}`) : 0);
  return Number.isFinite(t) ? t : undefined;
}

function referenceWords(rest: string): LyricWord[] {
  const words: LyricWord[] = [];
  for (const [, minutes = '', seconds = '', digits, following = ''] of rest.matchAll(WORD_STAMP)) {
    const t = referenceSeconds(minutes, seconds, digits);
    if (t === undefined) continue;
    const last = words[words.length - 1];
    if (last) last.end = t;
    if (following !== '') words.push({ time: t, text: following });
  }
  return words.sort((a, b) => a.time - b.time);
}

function referenceParse(text: string): LyricLine[] {
  const lines: LyricLine[] = [];
  for (const line of text.split(/\r?\n/)) {
    const tags = [...line.matchAll(TIME_TAG)];
    if (tags.length === 0) continue;
    const rest = removeGroups(line, '[', ']').trim();
    const words = referenceWords(rest);
    const shown = removeGroups(rest, '<', '>').trim();
    if (shown === '') continue;
    const withWords = tags.length === 1 && words.length > 0;
    for (const [, minutes = '', seconds = '', digits] of tags) {
      const time = referenceSeconds(minutes, seconds, digits);
      if (time === undefined) continue;
      lines.push(withWords ? { time, text: shown, words } : { time, text: shown });
    }
  }
  return lines.sort((a, b) => a.time - b.time);
}

const digitRun = (min: number, max: number) => fc.stringMatching(new RegExp(`^\\d{${min},${max}}$`));
const stamp = fc
  .tuple(
    fc.oneof(digitRun(0, 3), digitRun(14, 17), fc.constant('9'.repeat(400))),
    digitRun(0, 3),
    fc.option(fc.tuple(fc.constantFrom('.', ':', ','), digitRun(0, 4))),
  )
  .map(([minutes, seconds, fraction]) => `${minutes}:${seconds}${fraction ? fraction.join('') : ''}`);
const piece = fc.oneof(
  { weight: 3, arbitrary: stamp.map((t) => `[${t}]`) },
  { weight: 3, arbitrary: stamp.map((t) => `<${t}>`) },
  { weight: 1, arbitrary: stamp.map((t) => `[${t}`) },
  { weight: 1, arbitrary: stamp.map((t) => `<${t}`) },
  { weight: 3, arbitrary: fc.constantFrom('[', ']', '<', '>', ' ', 'la ', 'word', '\n', '\r', '\r\n', '\r\r\n', '[ar:x]', '歌') },
  { weight: 1, arbitrary: fc.string({ maxLength: 4 }) },
);
const lrcText = fc.array(piece, { maxLength: 30 }).map((parts) => parts.join(''));

describe('parseLrc against the pattern form', () => {
  test('gives the same lines, words, times and key order for any text', () => {
    fc.assert(
      fc.property(lrcText, (text) => {
        const expected = referenceParse(text);
        const actual = parseLrc(text);
        expect(actual).toEqual(expected);
        expect(JSON.stringify(actual)).toBe(JSON.stringify(expected));
      }),
      { numRuns: 3000 },
    );
  });

  test.each([
    ['a fraction of four digits is no stamp', '[00:01.1234]a\n[00:02.5]b'],
    ['a comma is no separator, a colon is one only in time tags', '[00:01,5]a\n[00:02:5]b <00:02:7>c <00:03.1>d'],
    ['seconds of 60 or more drop the tag but count it', '[00:60.00][00:02.00]two <00:02.10>w'],
    ['minutes beyond 15 digits are read as written', `[${'1'.repeat(17)}:00.1]long\n[${'9'.repeat(400)}:00]inf`],
    ['words that run backwards are sorted, ends given in file order', '[00:01]<00:03>c <00:02>b <00:01>a <00:04>'],
    ['lines out of order are sorted, equal times keep file order', '[00:03]c\n[00:01]a\r\n[00:01]b\r'],
  ])('%s', (_name, text) => {
    expect(JSON.stringify(parseLrc(text))).toBe(JSON.stringify(referenceParse(text)));
  });
});
