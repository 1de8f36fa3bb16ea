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
import { DocumentAnnotations, type Annotation, type AnnotationKind } from './ttml-annotations';

const TTML_METADATA_NS = 'http://www.w3.org/ns/ttml#metadata';
const ITUNES_NS = 'http://music.apple.com/lyric-ttml-internal';
const XML_NS = 'http://www.w3.org/XML/1998/namespace';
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
  /** Its translation and romanisation spans. */
  annotations: Annotation[];
  /** The key under which the head's blocks give it theirs. */
  key: string | null;
}

/** A span that may be a word: only an innermost one is, which is known once it is left. */
interface OpenSpan {
  element: Element;
  parts: string[];
  hasInnerSpan: boolean;
}

/** A translation or transliteration block of the head. */
interface HeadBlock {
  kind: AnnotationKind;
  language: string | undefined;
}

/** What the children of one node see. */
interface Frame {
  /** The paragraph being read, when inside one. */
  paragraph: Paragraph | undefined;
  /** A translation, romanisation or background role lies between here and the paragraph: nothing here is sung. */
  hidden: boolean;
  /** The nearest span above, while it could still be a word. */
  span: OpenSpan | undefined;
  /** The translation or romanisation whose text this is. */
  annotation: Annotation | undefined;
  block: HeadBlock | undefined;
}

const OUTSIDE: Frame = { paragraph: undefined, hidden: false, span: undefined, annotation: undefined, block: undefined };

/** Which part a `ttm:role` makes an element: an annotation, another hidden part, or none. */
type Role = AnnotationKind | 'hidden' | 'background' | undefined;

function isTextNode(node: Node | null): node is CharacterData {
  return node !== null && (node.nodeType === TEXT_NODE || node.nodeType === CDATA_SECTION_NODE);
}

function roleOf(element: Element): Role {
  const role = element.getAttributeNS(TTML_METADATA_NS, 'role');
  if (role === null) return undefined;
  if (role === 'x-translation') return 'translation';
  if (role === 'x-roman') return 'romanisation';
  if (role.includes('bg')) return 'background';
  return HIDDEN_ROLES.some((hidden) => role.includes(hidden)) ? 'hidden' : undefined;
}

function languageOf(element: Element): string | undefined {
  return element.getAttributeNS(XML_NS, 'lang') ?? undefined;
}

/** Inside an annotation a background part is not its text (it translates words that are not shown). */
function withinAnnotation(element: Element, parent: Frame): Frame {
  return parent.annotation !== undefined && roleOf(element) === 'background' ? { ...parent, annotation: undefined } : parent;
}

class LineReader implements TreeVisitor<Frame> {
  readonly lines: LyricLine[] = [];
  /** The `dur` of the first body element; NaN when there is none. */
  duration = Number.NaN;
  private sawBody = false;
  private readonly unannotated: { line: LyricLine; paragraph: Paragraph }[] = [];

  constructor(
    private readonly annotations: DocumentAnnotations,
    private readonly count: WalkCount | undefined,
  ) {}

  enter(node: Node, parent: Frame): Frame {
    if (node.nodeType === ELEMENT_NODE) return this.enterElement(node as Element, parent);
    if (isTextNode(node)) {
      parent.span?.parts.push(node.data);
      parent.annotation?.parts.push(node.data);
    }
    return parent;
  }

  leave(node: Node, frame: Frame): void {
    const { span, paragraph } = frame;
    if (paragraph === undefined) return;
    if (span?.element === node) this.finishSpan(span, paragraph);
    else if (paragraph.element === node) this.finishParagraph(paragraph);
  }

  /** Gives the lines their translations and romanisations, once the whole document is known. */
  annotate(): void {
    for (const { line, paragraph } of this.unannotated) {
      this.annotations.attach(line, paragraph.annotations, paragraph.key);
    }
  }

  private enterElement(element: Element, parent: Frame): Frame {
    // Names are compared as written: a prefixed <tt:p> is not a paragraph.
    const name = element.nodeName;
    if (name === 'body' && !this.sawBody) {
      this.sawBody = true;
      this.duration = parseTtmlTime(element.getAttribute('dur'));
    }
    if (parent.paragraph === undefined) return this.enterOutside(element, name, parent);
    // Inside a paragraph a nested <p> is plain content: its words are already
    // the enclosing paragraph's, and a line of its own would show them twice.
    if (name === 'span' && parent.span) parent.span.hasInnerSpan = true;
    if (parent.hidden) return withinAnnotation(element, parent);
    const { paragraph } = parent;
    const role = roleOf(element);
    if (role === 'translation' || role === 'romanisation') {
      const annotation = this.annotations.start(role, languageOf(element));
      paragraph.annotations.push(annotation);
      return { paragraph, hidden: true, span: undefined, annotation, block: undefined };
    }
    if (name === 'span') {
      const span = role === undefined ? { element, parts: [], hasInnerSpan: false } : undefined;
      return { paragraph, hidden: role !== undefined, span, annotation: undefined, block: undefined };
    }
    // A background part inside a word's span is still part of its text.
    return role === undefined ? parent : { ...parent, hidden: true };
  }

  /** Outside paragraphs: the head's translation and transliteration blocks, and the paragraphs. */
  private enterOutside(element: Element, name: string, parent: Frame): Frame {
    if (name === 'p') return openParagraph(element, parent);
    const key = parent.block === undefined || name !== 'text' ? null : element.getAttribute('for');
    if (parent.block !== undefined && key !== null) {
      const annotation = this.annotations.keyedAnnotation(key, parent.block.kind, parent.block.language);
      return { ...OUTSIDE, annotation };
    }
    const container = element.parentNode?.nodeName;
    if (name === 'translation' && container === 'translations') {
      return { ...parent, block: { kind: 'translation', language: languageOf(element) } };
    }
    if (name === 'transliteration' && container === 'transliterations') {
      return { ...parent, block: { kind: 'romanisation', language: languageOf(element) } };
    }
    return withinAnnotation(element, parent);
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
    const line: LyricLine = { time: paragraph.begin, end: paragraph.end, text, words };
    this.lines.push(line);
    if (paragraph.annotations.length > 0 || paragraph.key !== null) this.unannotated.push({ line, paragraph });
  }
}

function openParagraph(element: Element, parent: Frame): Frame {
  const begin = parseTtmlTime(element.getAttribute('begin'));
  const end = parseTtmlTime(element.getAttribute('end'));
  if (!Number.isFinite(begin) || !Number.isFinite(end) || end < begin) return parent;
  const key = element.getAttributeNS(ITUNES_NS, 'key');
  const paragraph: Paragraph = { element, begin, end, words: new ParagraphWords(), annotations: [], key };
  return { ...OUTSIDE, paragraph };
}

export interface ReadOptions {
  /** The reader's language tag, which picks among a file's translations. */
  language?: string;
  /** Tallies the nodes read. */
  count?: WalkCount;
}

/** The lines and duration of a parsed document. */
export function readTtmlDocument(doc: Document, options: ReadOptions = {}): TtmlDocument {
  const reader = new LineReader(new DocumentAnnotations(options.language), options.count);
  walkTree<Frame>(doc, OUTSIDE, reader, options.count);
  reader.annotate();
  const lines = reader.lines.sort((a, b) => a.time - b.time);
  return { lines, duration: reader.duration };
}
