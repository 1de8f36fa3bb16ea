import type { LyricLine, LyricWord } from './model';

/*
 * The two stamps, read by hand rather than by regular expression: a 2 MB file
 * holds a hundred thousand of them, and the match arrays and capture strings of
 * a pattern made the garbage collector the largest cost of a parse. Each reader
 * accepts exactly what its pattern would:
 *   time tag   \[(\d+):(\d{2})(?:[.:](\d{1,3}))?\]   anywhere in a line
 *   word stamp <(\d+):(\d{2})(?:\.(\d{1,3}))?>([^<]*)
 * A stamp read leaves its end in `stampEnd` and its seconds in `stampTime`
 * (undefined when the seconds are 60 or more).
 */
let stampEnd = 0;
let stampTime: number | undefined;

const ZERO = 48;

function isDigit(code: number): boolean {
  return code >= ZERO && code <= ZERO + 9;
}

/** Ten to the power 1, 2 and 3: a fraction's digits over one of them is the value of "0.digits". */
const FRACTION_SCALE = [1, 10, 100, 1000];

const COLON = 58;
const DOT = 46;

/**
 * Reads a stamp whose opener is at `at`; true when one is there. A fraction
 * follows a dot, or a colon too when `colonFraction`; `close` ends the stamp.
 */
function readStamp(line: string, at: number, colonFraction: boolean, close: number): boolean {
  let i = at + 1;
  const minutesStart = i;
  while (isDigit(line.charCodeAt(i))) i += 1;
  if (i === minutesStart || line.charCodeAt(i) !== COLON) return false;
  const minutesEnd = i;
  const tens = line.charCodeAt(i + 1);
  const units = line.charCodeAt(i + 2);
  if (!isDigit(tens) || !isDigit(units)) return false;
  i += 3;
  let fraction = 0;
  if (line.charCodeAt(i) === close) {
    stampEnd = i + 1;
  } else {
    const separator = line.charCodeAt(i);
    if (separator !== DOT && !(colonFraction && separator === COLON)) return false;
    const fractionStart = i + 1;
    let j = fractionStart;
    while (isDigit(line.charCodeAt(j))) j += 1;
    const length = j - fractionStart;
    // The pattern's 1 to 3 digits must be all the digits there are, then the closer.
    if (length < 1 || length > 3 || line.charCodeAt(j) !== close) return false;
    let value = 0;
    for (let k = fractionStart; k < j; k += 1) value = value * 10 + line.charCodeAt(k) - ZERO;
    fraction = value / (FRACTION_SCALE[length] ?? 1);
    stampEnd = j + 1;
  }
  const seconds = (tens - ZERO) * 10 + (units - ZERO);
  stampTime = seconds >= 60 ? undefined : stampSeconds(minutesStart, minutesEnd, line, seconds, fraction);
  return true;
}

/**
 * Minutes times 60 plus the seconds and the fraction, or undefined when the
 * minutes are too long to be a finite number, so no line can ever sit at an
 * infinite time. Up to 15 digits the minutes are exact when summed by hand;
 * longer ones go through Number as written.
 */
function stampSeconds(from: number, to: number, line: string, seconds: number, fraction: number): number | undefined {
  let minutes = 0;
  if (to - from <= 15) {
    for (let k = from; k < to; k += 1) minutes = minutes * 10 + line.charCodeAt(k) - ZERO;
  } else {
    minutes = Number(line.slice(from, to));
  }
  const t = minutes * 60 + seconds + fraction;
  return Number.isFinite(t) ? t : undefined;
}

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

function readWords(rest: string): LyricWord[] {
  const words: LyricWord[] = [];
  let sorted = true;
  let at = rest.indexOf('<');
  while (at >= 0) {
    // Most openers in odd text are followed by no digit; they are passed over without a call.
    if (!isDigit(rest.charCodeAt(at + 1)) || !readStamp(rest, at, false, 62 /* > */)) {
      at = rest.indexOf('<', at + 1);
      continue;
    }
    // The stamp owns the text after it up to the next "<".
    const next = rest.indexOf('<', stampEnd);
    const t = stampTime;
    if (t !== undefined) {
      const following = rest.slice(stampEnd, next < 0 ? rest.length : next);
      const last = words[words.length - 1];
      if (last) last.end = t;
      if (following !== '') {
        if (last && t < last.time) sorted = false;
        words.push({ time: t, text: following });
      }
    }
    at = next;
  }
  // Stamps may run backwards in hand-made files; the renderers look words up
  // by binary search, so they are kept in time order like every word list.
  return sorted ? words : words.sort((a, b) => a.time - b.time);
}

/** The times of the line's time tags, in order; undefined for a tag of 60 seconds or more. */
function readTags(line: string): (number | undefined)[] {
  const times: (number | undefined)[] = [];
  let at = line.indexOf('[');
  while (at >= 0) {
    if (isDigit(line.charCodeAt(at + 1)) && readStamp(line, at, true, 93 /* ] */)) {
      times.push(stampTime);
      at = line.indexOf('[', stampEnd);
    } else {
      at = line.indexOf('[', at + 1);
    }
  }
  return times;
}

function readLine(line: string, out: LyricLine[]): void {
  const times = readTags(line);
  if (times.length === 0) return;
  // Everything bracketed goes, whether a time tag, a metadata tag or stray text.
  const rest = removeGroups(line, '[', ']').trim();
  const words = readWords(rest);
  const text = removeGroups(rest, '<', '>').trim();
  if (text === '') return;
  const withWords = times.length === 1 && words.length > 0;
  for (const time of times) {
    if (time === undefined) continue;
    out.push(withWords ? { time, text, words } : { time, text });
  }
}

/** Reads LRC and enhanced LRC. Never throws: what it cannot read it drops. */
export function parseLrc(text: string): LyricLine[] {
  const lines: LyricLine[] = [];
  // Lines end at a line feed, with a carriage return before it dropped.
  let from = 0;
  for (;;) {
    const feed = text.indexOf('\n', from);
    const end = feed < 0 ? text.length : feed;
    const cut = feed >= 0 && end > from && text.charCodeAt(end - 1) === 13 ? end - 1 : end;
    readLine(text.slice(from, cut), lines);
    if (feed < 0) break;
    from = feed + 1;
  }
  // Files are nearly always in time order already; a stable sort keeps equal times in file order.
  for (let i = 1; i < lines.length; i += 1) {
    const previous = lines[i - 1];
    const line = lines[i];
    if (previous && line && line.time < previous.time) return lines.sort((a, b) => a.time - b.time);
  }
  return lines;
}
