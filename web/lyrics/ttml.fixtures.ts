import type { LyricLine } from './model';

/**
 * TTML fixtures shared by the jsdom run and the Chromium run: the two
 * DOMParsers differ, and both must give the same lines.
 */
export interface TtmlCase {
  name: string;
  xml: string;
  /** Expected lines; absent when the document must be refused. */
  lines?: LyricLine[];
  /** Expected duration in seconds, NaN when the body has none. */
  duration?: number;
  /** Expected error text; "parser" means the XML parser's own complaint. */
  error?: string;
}

const TT = 'xmlns="http://www.w3.org/ns/ttml" xmlns:ttm="http://www.w3.org/ns/ttml#metadata"';

function tt(body: string, dur = ''): string {
  const durAttr = dur === '' ? '' : ` dur="${dur}"`;
  return `<?xml version="1.0" encoding="UTF-8"?><tt ${TT}><body${durAttr}><div>${body}</div></body></tt>`;
}

export const TTML_CASES: TtmlCase[] = [
  {
    name: 'Latin syllables without a blank join; a blank text node keeps words apart',
    xml: tt(
      '<p begin="1" end="3"><span begin="1" end="1.5">Hel</span><span begin="1.5" end="2">lo</span> <span begin="2" end="3">world</span></p>',
      '3:05.5',
    ),
    lines: [
      {
        time: 1,
        end: 3,
        text: 'Hello world',
        words: [
          { time: 1, text: 'Hello', end: 2 },
          { time: 2, text: 'world', end: 3 },
        ],
      },
    ],
    duration: 185.5,
  },
  {
    name: 'adjacent spans of Chinese characters stay apart',
    xml: tt('<p begin="0.5s" end="2s"><span begin="0.5s" end="1s">你好</span><span begin="1s" end="2s">世界</span></p>'),
    lines: [
      {
        time: 0.5,
        end: 2,
        text: '你好 世界',
        words: [
          { time: 0.5, text: '你好', end: 1 },
          { time: 1, text: '世界', end: 2 },
        ],
      },
    ],
    duration: Number.NaN,
  },
  {
    name: 'a leading blank, a trailing blank or a non-Latin edge stops joining',
    xml: tt(
      '<p begin="0" end="10">' +
        '<span begin="0" end="1">a</span><span begin="1" end="2"> b</span>' +
        '<span begin="2" end="3">c </span><span begin="3" end="4">d</span>' +
        '<span begin="4" end="5">e</span><span begin="5" end="6">1</span>' +
        '<span begin="6" end="7">é</span><span begin="7" end="8">ß</span>' +
        '</p>',
    ),
    lines: [
      {
        time: 0,
        end: 10,
        text: 'a  bc  de 1 éß',
        words: [
          { time: 0, text: 'a', end: 1 },
          { time: 1, text: ' bc ', end: 3 },
          { time: 3, text: 'de', end: 5 },
          { time: 5, text: '1', end: 6 },
          { time: 6, text: 'éß', end: 8 },
        ],
      },
    ],
    duration: Number.NaN,
  },
  {
    name: 'only a text node with white space right before a span keeps it apart',
    xml: tt(
      '<p begin="0" end="4">' +
        '<span begin="0" end="1">co</span><!-- note --><span begin="1" end="2">me</span>' +
        '<![CDATA[ ]]><span begin="2" end="3">to</span>gether<span begin="3" end="4">o</span>' +
        '</p>',
    ),
    lines: [
      {
        time: 0,
        end: 4,
        text: 'come too',
        words: [
          { time: 0, text: 'come', end: 2 },
          { time: 2, text: 'too', end: 4 },
        ],
      },
    ],
    duration: Number.NaN,
  },
  {
    name: 'translation, romanisation and background roles are hidden, also from an enclosing span',
    xml: tt(
      '<p begin="1" end="9">' +
        '<span begin="1" end="2">keep</span> ' +
        '<span ttm:role="x-translation" begin="2" end="3">no1</span> ' +
        '<span ttm:role="x-roman" begin="3" end="4">no2</span> ' +
        '<span ttm:role="x-bg"><span begin="4" end="5">no3</span> <span begin="5" end="6">no4</span></span> ' +
        '<span ttm:role="x-BG" begin="6" end="7">cased</span> ' +
        '<span xmlns:m="http://www.w3.org/ns/ttml#metadata" m:role="x-bg" begin="7" end="8">no5</span> ' +
        '<span xmlns:ttm="urn:other" ttm:role="x-bg" begin="8" end="9">other</span>' +
        '</p>',
    ),
    lines: [
      {
        time: 1,
        end: 9,
        text: 'keep cased other',
        words: [
          { time: 1, text: 'keep', end: 2 },
          { time: 6, text: 'cased', end: 7 },
          { time: 8, text: 'other', end: 9 },
        ],
      },
    ],
    duration: Number.NaN,
  },
  {
    name: 'a role on the paragraph itself does not hide its spans',
    xml: tt('<p ttm:role="x-bg" begin="1" end="2"><span begin="1" end="2">shown</span></p>'),
    lines: [{ time: 1, end: 2, text: 'shown', words: [{ time: 1, text: 'shown', end: 2 }] }],
    duration: Number.NaN,
  },
  {
    name: 'only innermost spans are words',
    xml: tt(
      '<p begin="0" end="4"><span begin="0" end="4"><span begin="0" end="1">in</span> <span begin="1" end="2">ner</span></span></p>',
    ),
    lines: [
      {
        time: 0,
        end: 4,
        text: 'in ner',
        words: [
          { time: 0, text: 'in', end: 1 },
          { time: 1, text: 'ner', end: 2 },
        ],
      },
    ],
    duration: Number.NaN,
  },
  {
    name: 'spans with unusable times or blank text are skipped',
    xml: tt(
      '<p begin="2" end="5">' +
        '<span begin="1" end="3">early</span> ' +
        '<span begin="4" end="6">late</span> ' +
        '<span begin="3" end="2">backwards</span> ' +
        '<span begin="10f" end="3">frames</span> ' +
        '<span begin="2">open</span> ' +
        '<span begin="2" end="3">  </span> ' +
        '<span begin="2" end="5">whole</span>' +
        '</p>',
    ),
    lines: [{ time: 2, end: 5, text: 'whole', words: [{ time: 2, text: 'whole', end: 5 }] }],
    duration: Number.NaN,
  },
  {
    name: 'paragraphs without usable times or spans give no line, one of no length does; lines and words come out sorted',
    xml: tt(
      '<p begin="10f" end="12"><span begin="11" end="12">frames</span></p>' +
        '<p begin="5" end="4"><span begin="5" end="5">backwards</span></p>' +
        '<p begin="1" end="2">untimed text</p>' +
        '<p begin="00:20.000" end="00:22.000"><span begin="21" end="22">second</span> <span begin="20" end="21">first</span></p>' +
        '<p begin="0:00:03" end="0:00:04"><span begin="3" end="4">third</span> <span begin="3" end="3.5">same</span></p>' +
        '<p begin="30" end="30"><span begin="30" end="30">instant</span></p>',
      '1500ms',
    ),
    lines: [
      {
        time: 3,
        end: 4,
        text: 'third same',
        words: [
          { time: 3, text: 'third', end: 4 },
          { time: 3, text: 'same', end: 3.5 },
        ],
      },
      {
        time: 20,
        end: 22,
        text: 'first second',
        words: [
          { time: 20, text: 'first', end: 21 },
          { time: 21, text: 'second', end: 22 },
        ],
      },
      { time: 30, end: 30, text: 'instant', words: [{ time: 30, text: 'instant', end: 30 }] },
    ],
    duration: 1.5,
  },
  {
    name: 'prefixed p and span elements are not read; duration comes from the first body',
    xml:
      `<tt ${TT} xmlns:x="urn:x"><body dur="7s"><div>` +
      '<x:p begin="0" end="1"><span begin="0" end="1">prefixed</span></x:p>' +
      '<p begin="1" end="2"><x:span begin="1" end="2">inner</x:span><span begin="1" end="2">plain</span></p>' +
      '</div></body><x:extra><body dur="9s"/></x:extra></tt>',
    lines: [{ time: 1, end: 2, text: 'plain', words: [{ time: 1, text: 'plain', end: 2 }] }],
    duration: 7,
  },
  {
    name: 'a document type declaration is refused before parsing',
    xml: `<!DOCTYPE tt><tt ${TT}><body/></tt>`,
    error: 'Unsupported TTML document.',
  },
  {
    name: 'an entity declaration in any letter case is refused',
    xml: `<tt ${TT}><!-- <!eNtItY x "y"> --><body/></tt>`,
    error: 'Unsupported TTML document.',
  },
  {
    name: 'a lower-case doctype is refused',
    xml: `<!doctype tt [<!entity a "b">]><tt ${TT}><body/></tt>`,
    error: 'Unsupported TTML document.',
  },
  {
    name: 'a document the parser refuses fails with its error',
    xml: `<tt ${TT}><body><p begin="1" end="2"><span begin="1" end="2">x</span></body></tt>`,
    error: 'parser',
  },
  {
    name: 'an undeclared prefix is refused by the parser',
    xml: `<tt xmlns="http://www.w3.org/ns/ttml"><body><p begin="1" end="2"><span ttm:role="x-bg" begin="1" end="2">x</span></p></body></tt>`,
    error: 'parser',
  },
];

/** What a run of parseTtml gave, in a form that crosses into a page and back. */
export type TtmlOutcome = { lines: LyricLine[]; duration: number } | { error: string };
