import { describe, expect, test } from 'vitest';
import { useLoadedYamlReader } from '../testing/yaml-reader-loaded';
import { parseLyricsfile } from './lyricsfile';

useLoadedYamlReader();

const INVALID_YAML = 'Invalid Lyricsfile YAML.';
const UNSUPPORTED = 'Unsupported Lyricsfile version or lines.';

function doc(lines: string): string {
  return `version: "1.0"\nlines:\n${lines}`;
}

describe('parseLyricsfile documents', () => {
  test.each<[string, string, string]>([
    ['a syntax error', 'version: "1.0"\nlines: [\n', INVALID_YAML],
    ['a repeated key', 'version: "1.0"\nlines: []\nlines: []\n', INVALID_YAML],
    ['two documents', 'version: "1.0"\nlines: []\n---\nversion: "1.0"\nlines: []\n', INVALID_YAML],
    ['a custom tag', 'version: "1.0"\nlines: !lyrics []\n', INVALID_YAML],
    ['a YAML 1.1 tag outside the core schema', 'version: "1.0"\nlines: !!set {a}\n', INVALID_YAML],
    ['a timestamp tag', 'version: !!timestamp 2001-01-01\nlines: []\n', INVALID_YAML],
    ['an unknown directive', '%LYRICS 1\n---\nversion: "1.0"\nlines: []\n', INVALID_YAML],
    ['an unquoted 1.0 version', 'version: 1.0\nlines: []\n', UNSUPPORTED],
    ['version 2.0', 'version: "2.0"\nlines: []\n', UNSUPPORTED],
    ['no version', 'lines: []\n', UNSUPPORTED],
    ['lines as a mapping', 'version: "1.0"\nlines: {a: 1}\n', UNSUPPORTED],
    ['no lines', 'version: "1.0"\n', UNSUPPORTED],
    ['a sequence at the top', '- version: "1.0"\n', UNSUPPORTED],
    ['a scalar', 'lyrics\n', UNSUPPORTED],
    ['an empty text', '', UNSUPPORTED],
  ])('%s fails', (_name, text, message) => {
    expect(() => parseLyricsfile(text)).toThrow(new Error(message));
  });

  test.each<[string, string]>([
    ['a quoted version with extra keys', 'version: "1.0"\ntitle: x\nlines: []\n'],
    ['a single-quoted version', "version: '1.0'\nlines: []\n"],
    ['an explicit str tag', 'version: !!str 1.0\nlines: []\n'],
    ['a document start and end marker', '---\nversion: "1.0"\nlines: []\n...\n'],
    ['a 1.1 directive, still read with the core schema', '%YAML 1.1\n---\nversion: "1.0"\nlines: []\n'],
  ])('%s is accepted', (_name, text) => {
    expect(parseLyricsfile(text)).toEqual([]);
  });

  test('an alias fails with the reader\'s own error, not one of ours', () => {
    const text = doc('  - &a {text: x, start_ms: 1}\n  - *a\n');
    expect(() => parseLyricsfile(text)).toThrow(/^Alias resolution is disabled$/);
  });

  test('an anchor without an alias is fine', () => {
    expect(parseLyricsfile(doc('  - &a {text: x, start_ms: 1}\n'))).toEqual([{ time: 0.001, text: 'x' }]);
  });

  test('text over 2,000,000 characters fails before it is read', () => {
    const base = doc('  - {text: x, start_ms: 0}\n');
    const exact = base + '#'.repeat(2_000_000 - base.length);
    expect(parseLyricsfile(exact)).toHaveLength(1);
    expect(() => parseLyricsfile(`${exact}#`)).toThrow(new Error('Lyricsfile exceeds 2 MB.'));
    expect(() => parseLyricsfile(`${exact}[`)).toThrow(new Error('Lyricsfile exceeds 2 MB.'));
  });
});

describe('parseLyricsfile items', () => {
  test.each<[string, string, boolean]>([
    ['start and end', '{text: a, start_ms: 1000, end_ms: 2000}', true],
    ['no end', '{text: a, start_ms: 1000}', true],
    ['end equal to start', '{text: a, start_ms: 1000, end_ms: 1000}', true],
    ['an empty text', '{text: "", start_ms: 0}', true],
    ['a whole float', '{text: a, start_ms: 1500.0}', true],
    ['end below start', '{text: a, start_ms: 1000, end_ms: 999}', false],
    ['a null end', '{text: a, start_ms: 1000, end_ms: null}', false],
    ['a fractional start', '{text: a, start_ms: 1.5}', false],
    ['a negative start', '{text: a, start_ms: -1}', false],
    ['a quoted start', '{text: a, start_ms: "1000"}', false],
    ['an infinite start', '{text: a, start_ms: .inf}', false],
    ['a not-a-number end', '{text: a, start_ms: 0, end_ms: .nan}', false],
    ['a numeric text', '{text: 12, start_ms: 0}', false],
    ['no text', '{start_ms: 0}', false],
    ['no start', '{text: a}', false],
    ['a scalar', 'just text', false],
    ['a sequence', '[a, 0]', false],
  ])('a line with %s is kept: %s', (_name, item, kept) => {
    expect(parseLyricsfile(doc(`  - ${item}\n  - {text: last, start_ms: 90000}\n`)).length).toBe(kept ? 2 : 1);
  });

  test('valid lines keep their fields; invalid ones drop silently; sorting is stable', () => {
    const lines = parseLyricsfile(
      doc(
        '  - {text: b1, start_ms: 2000, end_ms: 3000, extra: yes}\n' +
          '  - {text: bad, start_ms: 2000, end_ms: 1000}\n' +
          '  - {text: a, start_ms: 1000}\n' +
          '  - {text: b2, start_ms: 2000}\n',
      ),
    );
    expect(lines).toEqual([
      { time: 1, text: 'a' },
      { time: 2, text: 'b1', end: 3 },
      { time: 2, text: 'b2' },
    ]);
  });

  test('at most the first 10,000 valid lines are kept, counted before sorting', () => {
    const items = ['  - {text: invalid, start_ms: -5}'];
    for (let i = 0; i < 10_001; i += 1) items.push(`  - {text: "l${i}", start_ms: ${10_001 - i}}`);
    const lines = parseLyricsfile(doc(`${items.join('\n')}\n`));
    expect(lines).toHaveLength(10_000);
    expect(lines[0]).toEqual({ time: 0.002, text: 'l9999' });
    expect(lines.at(-1)).toEqual({ time: 10.001, text: 'l0' });
  });
});

describe('parseLyricsfile word acceptance', () => {
  const hello = '{text: "Hello ", start_ms: 1000, end_ms: 1500}';
  const world = '{text: world, start_ms: 1500, end_ms: 2000}';
  test.each<[string, string, boolean]>([
    ['words that spell the line', `{text: Hello world, start_ms: 1000, end_ms: 2000, words: [${hello}, ${world}]}`, true],
    ['words listed out of order', `{text: Hello world, start_ms: 1000, end_ms: 2000, words: [${world}, ${hello}]}`, true],
    ['a line without end', `{text: Hello world, start_ms: 1000, words: [${hello}, ${world}]}`, true],
    ['two blanks in the text', `{text: Hello  world, start_ms: 1000, end_ms: 2000, words: [${hello}, ${world}]}`, false],
    ['a word before the line', `{text: Hello world, start_ms: 1001, end_ms: 2000, words: [${hello}, ${world}]}`, false],
    ['a word ending after the line', `{text: Hello world, start_ms: 1000, end_ms: 1999, words: [${hello}, ${world}]}`, false],
    [
      'an open word starting after the line ends',
      '{text: ab, start_ms: 0, end_ms: 1000, words: [{text: a, start_ms: 0}, {text: b, start_ms: 1001}]}',
      false,
    ],
    [
      'an open word starting at the line end',
      '{text: ab, start_ms: 0, end_ms: 1000, words: [{text: a, start_ms: 0}, {text: b, start_ms: 1000}]}',
      true,
    ],
    ['one invalid word', `{text: Hello world, start_ms: 1000, words: [${hello}, {text: world, start_ms: -1}]}`, false],
    ['an empty word list', '{text: x, start_ms: 0, words: []}', false],
    ['words as a mapping', `{text: "Hello ", start_ms: 1000, words: {a: ${hello}}}`, false],
  ])('%s: words kept %s', (_name, item, kept) => {
    const [line] = parseLyricsfile(doc(`  - ${item}\n`));
    expect(line).toBeDefined();
    expect(line?.words !== undefined).toBe(kept);
  });

  test('kept words carry seconds and their own ends', () => {
    const [line] = parseLyricsfile(
      doc('  - {text: ab, start_ms: 500, words: [{text: b, start_ms: 900}, {text: a, start_ms: 500, end_ms: 900}]}\n'),
    );
    expect(line).toEqual({
      time: 0.5,
      text: 'ab',
      words: [
        { time: 0.5, text: 'a', end: 0.9 },
        { time: 0.9, text: 'b' },
      ],
    });
  });
});
