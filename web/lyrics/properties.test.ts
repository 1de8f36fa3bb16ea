import fc from 'fast-check';
import { describe, expect, test } from 'vitest';
import { useLoadedYamlReader } from '../testing/yaml-reader-loaded';
import { parseLrc } from './lrc';
import { parseLyricsfile } from './lyricsfile';
import type { LyricLine, LyricWord } from './model';
import { parseTtml, parseTtmlTime } from './ttml';

useLoadedYamlReader();

/** Times are numbers, lists are in time order. */
function expectWellFormed(lines: readonly LyricLine[]): void {
  const checkList = (items: readonly (LyricLine | LyricWord)[]): void => {
    items.forEach((item, i) => {
      expect(Number.isNaN(item.time)).toBe(false);
      expect(typeof item.time).toBe('number');
      if (item.end !== undefined) expect(Number.isNaN(item.end)).toBe(false);
      const previous = items[i - 1];
      if (previous) expect(previous.time).toBeLessThanOrEqual(item.time);
    });
  };
  checkList(lines);
  for (const line of lines) if (line.words) checkList(line.words);
}

// Texts that look like the formats far more often than uniform strings would.
const digits = fc.stringMatching(/^\d{1,4}$/);
const stamp = fc
  .tuple(digits, fc.stringMatching(/^\d{2}$/), fc.option(fc.stringMatching(/^[.:]\d{1,4}$/)))
  .map(([m, s, f]) => `${m}:${s}${f ?? ''}`);
const lrcPiece = fc.oneof(
  stamp.map((t) => `[${t}]`),
  stamp.map((t) => `<${t}>`),
  fc.constantFrom('[', ']', '<', '>', ' ', '\n', '\r', '\r\n', '[ar:x]', 'la', '歌'),
  fc.string({ maxLength: 6 }),
);
const lrcText = fc.array(lrcPiece, { maxLength: 40 }).map((parts) => parts.join(''));

const ttmlTime = fc.oneof(
  fc.stringMatching(/^\d{1,3}(\.\d{1,3})?(ms|s)?$/),
  fc.stringMatching(/^\d{1,2}(:\d{2}){0,2}(\.\d{1,3})?$/),
  fc.string({ maxLength: 8 }),
);

describe('parsers never throw where they must not', () => {
  test('parseLrc accepts any text and keeps its output well formed', () => {
    fc.assert(
      fc.property(fc.oneof(lrcText, fc.string({ unit: 'grapheme' })), (text) => {
        expectWellFormed(parseLrc(text));
      }),
    );
  });

  test('parseTtmlTime accepts any text and gives a number', () => {
    fc.assert(
      fc.property(fc.oneof(ttmlTime, fc.string({ unit: 'grapheme' })), (value) => {
        const seconds = parseTtmlTime(value);
        expect(typeof seconds).toBe('number');
        if (!Number.isNaN(seconds)) expect(seconds).toBeGreaterThanOrEqual(0);
      }),
    );
  });
});

describe('every parser keeps its output sorted, stable and numeric', () => {
  test('parseLrc keeps equal times in file order', () => {
    fc.assert(
      fc.property(fc.array(fc.tuple(fc.integer({ min: 0, max: 5 }), fc.integer({ min: 0, max: 2 })), { maxLength: 30 }), (rows) => {
        const text = rows.map(([m, s], i) => `[0${m}:0${s}]line ${i}`).join('\n');
        const lines = parseLrc(text);
        expectWellFormed(lines);
        const expected = rows
          .map(([m, s], i) => ({ time: m * 60 + s, text: `line ${i}` }))
          .sort((a, b) => a.time - b.time);
        expect(lines).toEqual(expected);
      }),
    );
  });

  const item = fc.record(
    {
      text: fc.constantFrom('a', 'b', ''),
      start_ms: fc.oneof(fc.integer({ min: -2, max: 3000 }), fc.constant(1.5)),
      end_ms: fc.oneof(fc.integer({ min: -2, max: 3000 }), fc.constant(null)),
    },
    { requiredKeys: ['text', 'start_ms'] },
  );
  test('parseLyricsfile keeps valid lines sorted with equal times in document order', () => {
    fc.assert(
      fc.property(fc.array(fc.record({ line: item, words: fc.option(fc.array(item, { maxLength: 4 })) }), { maxLength: 25 }), (rows) => {
        const lines = rows.map(({ line, words }, i) => ({ ...line, text: `${line.text}${i}`, ...(words ? { words } : {}) }));
        const parsed = parseLyricsfile(JSON.stringify({ version: '1.0', lines }));
        expectWellFormed(parsed);
        const order = parsed.map((line) => Number(line.text.replace(/^[ab]?/, '')));
        for (let i = 1; i < parsed.length; i += 1) {
          const [prev, cur] = [parsed[i - 1], parsed[i]];
          if (prev && cur && prev.time === cur.time) expect(order[i - 1]).toBeLessThan(order[i] ?? 0);
        }
      }),
    );
  });

  // Mostly usable times, in every written form, with some garbage mixed in.
  const written = (seconds: number, form: number): string =>
    [`${seconds}s`, `${seconds * 1000}ms`, `00:0${seconds}.000`, `${seconds}`][form] ?? '';
  const time = (min: number, max: number) =>
    fc.oneof(
      {
        weight: 6,
        arbitrary: fc.tuple(fc.integer({ min, max }), fc.integer({ min: 0, max: 3 })).map(([t, f]) => written(t, f)),
      },
      { weight: 1, arbitrary: ttmlTime },
    );
  // Paragraphs on few begins so equal times are common; spans mostly inside them.
  const span = fc.record({ begin: time(3, 5), end: time(4, 6), text: fc.constantFrom('la', 'li', ' ', '歌', 'x y') });
  const paragraph = fc.record({ begin: time(0, 3), end: time(6, 9), spans: fc.array(span, { maxLength: 4 }) });
  test('parseTtml keeps lines and words sorted with numeric times', () => {
    fc.assert(
      fc.property(fc.array(paragraph, { maxLength: 8 }), (paragraphs) => {
        const attr = (value: string): string => value.replace(/[^0-9a-z.:]/gi, '');
        const body = paragraphs
          .map(
            (p, i) =>
              `<p begin="${attr(p.begin)}" end="${attr(p.end)}">` +
              p.spans.map((s) => `<span begin="${attr(s.begin)}" end="${attr(s.end)}">${s.text}${i}</span>`).join('') +
              '</p>',
          )
          .join('');
        const result = parseTtml(`<tt xmlns="http://www.w3.org/ns/ttml"><body>${body}</body></tt>`);
        expectWellFormed(result.lines);
        // Each paragraph's index is in all its span texts: equal begins keep document order.
        const order = result.lines.map((line) => Number(/\d+/.exec(line.text)?.[0]));
        result.lines.forEach((line, i) => {
          const prev = result.lines[i - 1];
          if (prev && prev.time === line.time) expect(order[i - 1]).toBeLessThan(order[i] ?? 0);
        });
        for (const line of result.lines) {
          expect(Number.isFinite(line.end)).toBe(true);
          for (const word of line.words ?? []) expect(Number.isFinite(word.end)).toBe(true);
        }
      }),
    );
  });
});
