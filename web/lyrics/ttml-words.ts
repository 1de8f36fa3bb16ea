/**
 * The words of one paragraph as its spans arrive. Syllables of one
 * Latin-script word often come in separate spans with no blank between them;
 * they are drawn as one word. Scripts written without blanks keep one word per
 * span.
 */
import type { LyricWord } from './model';

const BLANK = /^\s$/u;
const LATIN = /^\p{Script=Latin}$/u;

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

/** The first code point of a non-empty text. */
function firstCharacter(text: string): string {
  return isHighSurrogate(text.charCodeAt(0)) && isLowSurrogate(text.charCodeAt(1)) ? text.slice(0, 2) : text.slice(0, 1);
}

/** The last code point of a non-empty text. */
function lastCharacter(text: string): string {
  const end = text.length;
  return isLowSurrogate(text.charCodeAt(end - 1)) && isHighSurrogate(text.charCodeAt(end - 2))
    ? text.slice(end - 2)
    : text.slice(end - 1);
}

/**
 * A word still being built. Its text is kept as the spans' texts, joined once
 * at the end: a word that grows by thousands of spans would otherwise be
 * copied, or scanned to its end, once per span.
 */
interface GrowingWord {
  time: number;
  end: number;
  parts: string[];
  /** The last character of the text so far. */
  last: string;
}

function joins(previousLast: string, first: string): boolean {
  if (BLANK.test(first) || BLANK.test(previousLast)) return false;
  return LATIN.test(previousLast) && LATIN.test(first);
}

export class ParagraphWords {
  private readonly words: GrowingWord[] = [];

  /**
   * Adds one span's text (not blank) with its times. `apart` tells that a text
   * node holding white space stands right before the span.
   */
  add(text: string, time: number, end: number, apart: boolean): void {
    const previous = this.words[this.words.length - 1];
    if (previous && !apart && joins(previous.last, firstCharacter(text))) {
      previous.parts.push(text);
      previous.end = end;
      previous.last = lastCharacter(text);
    } else {
      this.words.push({ time, end, parts: [text], last: lastCharacter(text) });
    }
  }

  get count(): number {
    return this.words.length;
  }

  /** The words in time order (stable), each with its whole text. */
  finish(): LyricWord[] {
    const words = this.words.map((word) => ({ time: word.time, text: word.parts.join(''), end: word.end }));
    return words.sort((a, b) => a.time - b.time);
  }
}
