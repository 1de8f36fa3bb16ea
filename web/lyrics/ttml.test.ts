import { describe, expect, test } from 'vitest';
import { parseTtml, parseTtmlTime } from './ttml';
import { TTML_CASES, type TtmlOutcome } from './fixtures/ttml.fixtures';
import { checkTtmlOutcome } from './fixtures/ttml.check';

describe('parseTtmlTime', () => {
  test.each<[string | null | undefined, number]>([
    ['1.5s', 1.5],
    ['1500ms', 1.5],
    ['00:01.500', 1.5],
    ['0:00:01.5', 1.5],
    ['1.5', 1.5],
    ['12', 12],
    ['1:02.5', 62.5],
    ['0:01:30.25', 90.25],
    ['1:75', 135],
    ['2:00:00', 7200],
    ['0s', 0],
    ['250ms', 0.25],
    ['2.5ms', 0.0025],
  ])('%s gives %d s', (value, seconds) => {
    expect(parseTtmlTime(value)).toBe(seconds);
  });

  test.each<[string | null | undefined]>([
    [undefined],
    [null],
    [''],
    ['10f'],
    ['100t'],
    ['1h'],
    ['2m'],
    [' 1s'],
    ['1s '],
    ['-1s'],
    ['+1s'],
    ['1:2'],
    ['1:02:03:04'],
    ['.5s'],
    ['1.s'],
    ['1:02.'],
    ['1,5s'],
  ])('%j is not a time', (value) => {
    expect(parseTtmlTime(value)).toBeNaN();
  });
});

function run(xml: string): TtmlOutcome {
  try {
    return parseTtml(xml);
  } catch (error) {
    return { error: (error as Error).message };
  }
}

describe('parseTtml in jsdom', () => {
  test.each(TTML_CASES)('$name', (c) => {
    checkTtmlOutcome(c, run(c.xml));
  });

  test('a document over 2,000,000 characters is refused before parsing', () => {
    const sized = (length: number): string => {
      const head = '<tt xmlns="http://www.w3.org/ns/ttml"><body><p begin="0" end="1"><span begin="0" end="1">x</span></p>';
      const tail = '</body></tt>';
      return head + ' '.repeat(length - head.length - tail.length) + tail;
    };
    expect(parseTtml(sized(2_000_000)).lines).toHaveLength(1);
    expect(() => parseTtml(sized(2_000_001))).toThrow(new Error('Unsupported TTML document.'));
  });
});
