/**
 * Reads the lines of a parsed TTML document in one walk over its nodes.
 * Every node is entered once; a span's text is gathered on the way down
 * rather than asked for per span, and whether a span is hidden travels down
 * with the walk rather than being looked up from every span.
 */
import type { LyricLine, TtmlDocument } from './model';
import { parseTtmlTime } from './ttml-time';
import { walkTree, type TreeVisitor, type WalkCount } from './ttml-walk';
import { ParagraphWords } from './ttml-words';

const TTML_METADATA_NS = 'http://www.w3.org/ns/ttml#metadata';
const HIDDEN_ROLES = ['translation', 'roman', 'bg'];

// Node type numbers, so the module reads no DOM globals beyond DOMParser.
const ELEMENT_NODE = 1;
const TEXT_NODE = 3;
const CDATA_SECTION_NODE = 4;

const HAS_BLANK = /\s/u;

interface Paragraph {
  element: Element;
  begin: number;
  end: number;
  words: ParagraphWords;
}

/** A span that may be a word: only an innermost one is, which is known once it is left. */
interface OpenSpan {
  element: Element;
  parts: string[];
  hasInnerSpan: boolean;
}

/** What the children of one node see. */
interface Frame {
  /** The paragraph being read, when inside one. */
  paragraph: Paragraph | undefined;
  /** A translation, romanisation or background role lies between here and the paragraph. */
  hidden: boolean;
  /** The nearest span above, while it could still be a word. */
  span: OpenSpan | undefined;
}

const OUTSIDE: Frame = { paragraph: undefined, hidden: false, span: undefined };

function isTextNode(node: Node | null): node is CharacterData {
  return node !== null && (node.nodeType === TEXT_NODE || node.nodeType === CDATA_SECTION_NODE);
}

function hasHiddenRole(element: Element): boolean {
  const role = element.getAttributeNS(TTML_METADATA_NS, 'role');
  return role !== null && HIDDEN_ROLES.some((hidden) => role.includes(hidden));
}

class LineReader implements TreeVisitor<Frame> {
  readonly lines: LyricLine[] = [];
  /** The `dur` of the first body element; NaN when there is none. */
  duration = Number.NaN;
  private sawBody = false;

  constructor(private readonly count: WalkCount | undefined) {}

  enter(node: Node, parent: Frame): Frame {
    if (node.nodeType === ELEMENT_NODE) return this.enterElement(node as Element, parent);
    if (isTextNode(node)) parent.span?.parts.push(node.data);
    return parent;
  }

  leave(node: Node, frame: Frame): void {
    const { span, paragraph } = frame;
    if (paragraph === undefined) return;
    if (span?.element === node) this.finishSpan(span, paragraph);
    else if (paragraph.element === node) this.finishParagraph(paragraph);
  }

  private enterElement(element: Element, parent: Frame): Frame {
    // Names are compared as written: a prefixed <tt:p> is not a paragraph.
    const name = element.nodeName;
    if (name === 'body' && !this.sawBody) {
      this.sawBody = true;
      this.duration = parseTtmlTime(element.getAttribute('dur'));
    }
    const { paragraph } = parent;
    if (paragraph === undefined) return name === 'p' ? openParagraph(element, parent) : parent;
    // Inside a paragraph a nested <p> is plain content: its words are already
    // the enclosing paragraph's, and a line of its own would show them twice.
    if (name === 'span') {
      if (parent.span) parent.span.hasInnerSpan = true;
      const hidden = parent.hidden || hasHiddenRole(element);
      const span = hidden ? undefined : { element, parts: [], hasInnerSpan: false };
      return { paragraph, hidden, span };
    }
    if (!parent.hidden && hasHiddenRole(element)) return { ...parent, hidden: true };
    return parent;
  }

  private finishSpan(span: OpenSpan, paragraph: Paragraph): void {
    const { element } = span;
    // Only innermost spans are words; an enclosing one never is.
    if (span.hasInnerSpan) return;
    const text = span.parts.join('');
    const begin = parseTtmlTime(element.getAttribute('begin'));
    const end = parseTtmlTime(element.getAttribute('end'));
    if (text.trim() === '' || !Number.isFinite(begin) || !Number.isFinite(end)) return;
    if (begin < paragraph.begin || end < begin || end > paragraph.end) return;
    const before = element.previousSibling;
    if (this.count && before !== null) this.count.visits += 1;
    const apart = isTextNode(before) && HAS_BLANK.test(before.data);
    paragraph.words.add(text, begin, end, apart);
  }

  private finishParagraph(paragraph: Paragraph): void {
    if (paragraph.words.count === 0) return;
    const words = paragraph.words.finish();
    const text = words.map((word) => word.text).join(' ');
    this.lines.push({ time: paragraph.begin, end: paragraph.end, text, words });
  }
}

function openParagraph(element: Element, parent: Frame): Frame {
  const begin = parseTtmlTime(element.getAttribute('begin'));
  const end = parseTtmlTime(element.getAttribute('end'));
  if (!Number.isFinite(begin) || !Number.isFinite(end) || end < begin) return parent;
  const paragraph: Paragraph = { element, begin, end, words: new ParagraphWords() };
  return { paragraph, hidden: false, span: undefined };
}

/** The lines and duration of a parsed document; `count` tallies the nodes read. */
export function readTtmlDocument(doc: Document, count?: WalkCount): TtmlDocument {
  const reader = new LineReader(count);
  walkTree<Frame>(doc, OUTSIDE, reader, count);
  const lines = reader.lines.sort((a, b) => a.time - b.time);
  return { lines, duration: reader.duration };
}
