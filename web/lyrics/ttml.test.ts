import { afterEach, describe, expect, test, vi } from 'vitest';
import { parseTtml, parseTtmlTime } from './ttml';
import { readTtmlDocument } from './ttml-read';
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

describe('a file with several translation languages', () => {
  const NS = 'xmlns="http://www.w3.org/ns/ttml" xmlns:ttm="http://www.w3.org/ns/ttml#metadata" xmlns:itunes="http://music.apple.com/lyric-ttml-internal"';
  const span = (language: string, text: string): string =>
    `<span ttm:role="x-translation" xml:lang="${language}">${text}</span>`;
  const INLINE =
    `<tt ${NS}><body><div>` +
    `<p begin="1" end="2"><span begin="1" end="2">one</span>${span('de-DE', 'eins')}${span('zh-CN', '一')}${span('zh-TW', '壹')}${span('pt-BR', 'um')}</p>` +
    `<p begin="2" end="3"><span begin="2" end="3">two</span>${span('zh-TW', '貳')}</p>` +
    '</div></body></tt>';
  const HEAD =
    `<tt ${NS}><head><metadata><iTunesMetadata xmlns="http://music.apple.com/lyric-ttml-internal"><translations>` +
    '<translation xml:lang="en-US"><text for="L1">one</text></translation>' +
    '<translation xml:lang="fr-FR"><text for="L1">un</text></translation>' +
    '</translations></iTunesMetadata></metadata></head><body><div>' +
    '<p begin="1" end="2" itunes:key="L1"><span begin="1" end="2">uno</span></p></div></body></tt>';

  const translations = (xml: string, language: string | undefined): (string | undefined)[][] => {
    const doc = new DOMParser().parseFromString(xml, 'application/xml');
    return readTtmlDocument(doc, { language }).lines.map((line) => [line.translation, line.translationLanguage]);
  };

  test.each<[string, string, string | undefined, (string | undefined)[][]]>([
    ['spans, a region of the first language', INLINE, 'de-AT', [['eins', 'de-DE'], ['貳', 'zh-TW']]],
    ['spans, by the primary subtag only: the first Chinese', INLINE, 'zh-TW', [['一', 'zh-CN'], ['貳', 'zh-TW']]],
    ['spans, a bare primary subtag in another letter case', INLINE, 'PT', [['um', 'pt-BR'], ['貳', 'zh-TW']]],
    ['spans, a language the file lacks: the first', INLINE, 'fr-FR', [['eins', 'de-DE'], ['貳', 'zh-TW']]],
    ['spans, no page language: the first', INLINE, undefined, [['eins', 'de-DE'], ['貳', 'zh-TW']]],
    ['head blocks, the matching one', HEAD, 'fr-CA', [['un', 'fr-FR']]],
    ['head blocks, none matching: the first', HEAD, 'ja', [['one', 'en-US']]],
  ])('%s', (_name, xml, language, expected) => {
    expect(translations(xml, language)).toEqual(expected);
  });

  afterEach(() => {
    vi.unstubAllGlobals();
  });

  test("parseTtml picks by the page's language", () => {
    vi.stubGlobal('navigator', { language: 'pt-PT' });
    expect(parseTtml(INLINE).lines[0]?.translation).toBe('um');
  });
});
