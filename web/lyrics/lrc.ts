import type { LyricLine, LyricWord } from './model';

// A time tag may sit anywhere in a line; the fraction may follow "." or ":".
const TIME_TAG = /\[(\d+):(\d{2})(?:[.:](\d{1,3}))?\]/g;
// A word stamp owns the text after it up to the next "<".
const WORD_STAMP = /<(\d+):(\d{2})(?:\.(\d{1,3}))?>([^<]*)/g;

/**
 * `text` without every group from `open` to the next `close`. A regular
 * expression would restart its scan at every unclosed opener, which makes a
 * line of many "[" quadratic; once no closer follows, none can follow a later
 * opener either.
 */
export function removeGroups(text: string, open: string, close: string): string {
  let out = '';
  let from = 0;
  for (;;) {
    const start = text.indexOf(open, from);
    if (start < 0) break;
    const stop = text.indexOf(close, start + 1);
    if (stop < 0) break;
    out += text.slice(from, start);
    from = stop + 1;
  }
  return out + text.slice(from);
}

function fraction(digits: string | undefined): number {
  return digits ? Number(`0.${digits}`) : 0;
}

/**
 * Seconds for minutes, seconds and fraction digits, or undefined when the
 * seconds are 60 or more. A minutes field too long to be a finite number is
 * refused as well, so no line can ever sit at an infinite time.
 */
function stampSeconds(minutes: string, seconds: string, digits: string | undefined): number | undefined {
  const s = Number(seconds);
  if (s >= 60) return undefined;
  const t = Number(minutes) * 60 + s + fraction(digits);
  return Number.isFinite(t) ? t : undefined;
}

function readWords(rest: string): LyricWord[] {
  const words: LyricWord[] = [];
  for (const match of rest.matchAll(WORD_STAMP)) {
    const [, minutes = '', seconds = '', digits, following = ''] = match;
    const t = stampSeconds(minutes, seconds, digits);
    if (t === undefined) continue;
    const last = words[words.length - 1];
    if (last) last.end = t;
    if (following !== '') words.push({ time: t, text: following });
  }
  // Stamps may run backwards in hand-made files; the renderers look words up
  // by binary search, so they are kept in time order like every word list.
  return words.sort((a, b) => a.time - b.time);
}

function readLine(line: string, out: LyricLine[]): void {
  const tags = [...line.matchAll(TIME_TAG)];
  if (tags.length === 0) return;
  // Everything bracketed goes, whether a time tag, a metadata tag or stray text.
  const rest = removeGroups(line, '[', ']').trim();
  const words = readWords(rest);
  const text = removeGroups(rest, '<', '>').trim();
  if (text === '') return;
  const withWords = tags.length === 1 && words.length > 0;
  for (const [, minutes = '', seconds = '', digits] of tags) {
    const time = stampSeconds(minutes, seconds, digits);
    if (time === undefined) continue;
    out.push(withWords ? { time, text, words } : { time, text });
  }
}

/** Reads LRC and enhanced LRC. Never throws: what it cannot read it drops. */
export function parseLrc(text: string): LyricLine[] {
  const lines: LyricLine[] = [];
  for (const line of text.split(/\r?\n/)) readLine(line, lines);
  // Array.prototype.sort is stable, so equal times keep the file's order.
  return lines.sort((a, b) => a.time - b.time);
}
