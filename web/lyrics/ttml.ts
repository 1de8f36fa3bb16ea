import type { LyricLine, LyricWord, TtmlDocument } from './model';

const MAX_CHARS = 2_000_000;
const TTML_METADATA_NS = 'http://www.w3.org/ns/ttml#metadata';
const HIDDEN_ROLES = ['translation', 'roman', 'bg'];

const OFFSET_MS = /^(\d+(?:\.\d+)?)ms$/;
const OFFSET_S = /^(\d+(?:\.\d+)?)s$/;
const CLOCK = /^(\d+)((?::\d{2}){0,2})(?:\.(\d+))?$/;

/** Seconds for a TTML time expression, or NaN for anything it does not read. */
export function parseTtmlTime(value: string | null | undefined): number {
  if (value === null || value === undefined || value === '') return Number.NaN;
  const ms = OFFSET_MS.exec(value);
  if (ms) return Number(ms[1]) / 1000;
  const s = OFFSET_S.exec(value);
  if (s) return Number(s[1]);
  const clock = CLOCK.exec(value);
  if (!clock) return Number.NaN;
  const [, first = '', rest = '', digits] = clock;
  let seconds = Number(first);
  for (const part of rest.split(':').slice(1)) seconds = seconds * 60 + Number(part);
  return digits === undefined ? seconds : seconds + Number(`0.${digits}`);
}

/**
 * Every element below `root`, in document order. A plain walk: live
 * collections are slow to turn into arrays in some DOMs, and a 2 MB document
 * holds tens of thousands of elements.
 */
function descendants(root: Element): Element[] {
  const found: Element[] = [];
  const stack: Element[] = [];
  for (let child = root.lastElementChild; child; child = child.previousElementSibling) stack.push(child);
  for (let node = stack.pop(); node; node = stack.pop()) {
    found.push(node);
    for (let child = node.lastElementChild; child; child = child.previousElementSibling) stack.push(child);
  }
  return found;
}

/** True when an element named `name` lies anywhere below `root`; iterative, as nesting depth is the document's choice. */
function containsNamed(root: Element, name: string): boolean {
  const stack: Element[] = [];
  for (let child = root.firstElementChild; child; child = child.nextElementSibling) stack.push(child);
  for (let node = stack.pop(); node; node = stack.pop()) {
    if (node.nodeName === name) return true;
    for (let child = node.firstElementChild; child; child = child.nextElementSibling) stack.push(child);
  }
  return false;
}

/** The parser's own complaint, when it refused the document. */
function parserError(doc: Document): string | undefined {
  const report = doc.getElementsByTagNameNS('*', 'parsererror')[0];
  if (!report) return undefined;
  // Chromium and WebKit wrap the message between two headings in a <div>.
  const detail = report.getElementsByTagNameNS('*', 'div')[0] ?? report;
  const message = (detail.textContent ?? '').trim();
  return message === '' ? 'Invalid TTML document.' : message;
}

/** True when the span or an element between it and its paragraph is a translation, romanisation or background vocal. */
function isHidden(span: Element, paragraph: Element): boolean {
  for (let node: Element | null = span; node && node !== paragraph; node = node.parentElement) {
    const role = node.getAttributeNS(TTML_METADATA_NS, 'role');
    if (role !== null && HIDDEN_ROLES.some((hidden) => role.includes(hidden))) return true;
  }
  return false;
}

// Node type numbers, so the module reads no DOM globals beyond DOMParser.
const TEXT_NODE = 3;
const CDATA_SECTION_NODE = 4;

const STARTS_BLANK = /^\s/u;
const ENDS_BLANK = /\s$/u;
const HAS_BLANK = /\s/u;
const STARTS_LATIN = /^\p{Script=Latin}/u;
const ENDS_LATIN = /\p{Script=Latin}$/u;

/**
 * Syllables of one Latin-script word often come in separate spans with no
 * blank between them; they are drawn as one word. Scripts written without
 * blanks keep one word per span.
 */
function joinsPrevious(span: Element, text: string, previous: LyricWord | undefined): previous is LyricWord {
  if (!previous) return false;
  if (STARTS_BLANK.test(text) || ENDS_BLANK.test(previous.text)) return false;
  const before = span.previousSibling;
  const isText = before !== null && (before.nodeType === TEXT_NODE || before.nodeType === CDATA_SECTION_NODE);
  if (isText && HAS_BLANK.test(before.textContent ?? '')) return false;
  return ENDS_LATIN.test(previous.text) && STARTS_LATIN.test(text);
}

function readParagraph(paragraph: Element): LyricLine | undefined {
  const begin = parseTtmlTime(paragraph.getAttribute('begin'));
  const end = parseTtmlTime(paragraph.getAttribute('end'));
  if (!Number.isFinite(begin) || !Number.isFinite(end) || end < begin) return undefined;
  const words: LyricWord[] = [];
  for (const span of descendants(paragraph)) {
    if (span.nodeName !== 'span') continue;
    // Only innermost spans are words; nested ones are visited on their own.
    // Checked before the role walk so deep nesting costs one upward walk.
    if (containsNamed(span, 'span')) continue;
    if (isHidden(span, paragraph)) continue;
    const spanBegin = parseTtmlTime(span.getAttribute('begin'));
    const spanEnd = parseTtmlTime(span.getAttribute('end'));
    const text = span.textContent ?? '';
    if (text.trim() === '' || !Number.isFinite(spanBegin) || !Number.isFinite(spanEnd)) continue;
    if (spanBegin < begin || spanEnd < spanBegin || spanEnd > end) continue;
    const previous = words[words.length - 1];
    if (joinsPrevious(span, text, previous)) {
      previous.text += text;
      previous.end = spanEnd;
    } else {
      words.push({ time: spanBegin, text, end: spanEnd });
    }
  }
  if (words.length === 0) return undefined;
  words.sort((a, b) => a.time - b.time);
  return { time: begin, end, text: words.map((word) => word.text).join(' '), words };
}

/**
 * Reads word-timed TTML. Declarations are refused before parsing so no
 * document type or entity definition ever reaches the XML parser.
 */
export function parseTtml(text: string): TtmlDocument {
  if (text.length > MAX_CHARS || /<!(?:DOCTYPE|ENTITY)/i.test(text)) {
    throw new Error('Unsupported TTML document.');
  }
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  const refused = parserError(doc);
  if (refused !== undefined) throw new Error(refused);
  const lines: LyricLine[] = [];
  const root = doc.documentElement;
  const elements = root ? [root, ...descendants(root)] : [];
  for (const element of elements) {
    // Names are compared as written: a prefixed <tt:p> is not a paragraph.
    if (element.nodeName !== 'p') continue;
    const line = readParagraph(element);
    if (line) lines.push(line);
  }
  lines.sort((a, b) => a.time - b.time);
  const body = elements.find((element) => element.nodeName === 'body');
  return { lines, duration: parseTtmlTime(body?.getAttribute('dur')) };
}
