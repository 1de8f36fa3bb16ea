/**
 * Reads timed lines delivered as JSON (LiriQo's `timed`, lrcmux's `lines`):
 * objects with `text`, `start` and `end` in milliseconds and optional `words`.
 */
import { isBlank, isFiniteNumber, isJsonObject, isText, type JsonObject } from './json-values';
import type { LyricLine, LyricWord } from './model';
import { END_SLACK_SECONDS } from './track-fit';

const MAX_LINES = 10_000;
const MAX_WORDS_PER_LINE = 1000;

interface TimedSpan {
  text: string;
  start: number;
  end: number;
}

function timedSpan(item: unknown, latestMs: number): TimedSpan | null {
  if (!isJsonObject(item)) return null;
  const { text, start, end } = item;
  const valid = (time: unknown): time is number => isFiniteNumber(time) && time >= 0 && time <= latestMs;
  if (!isText(text) || isBlank(text) || !valid(start) || !valid(end) || end < start) return null;
  return { text, start, end };
}

const WHITE_SPACE = /\s/g;

/**
 * The words of a line, all or nothing: a word out of order or outside the
 * line, or words that do not spell the line, leave the line without words.
 */
function lineWords(line: TimedSpan, words: unknown, latestMs: number): LyricWord[] | null {
  if (!Array.isArray(words) || words.length === 0 || words.length > MAX_WORDS_PER_LINE) return null;
  const taken: LyricWord[] = [];
  let previousStart = 0;
  for (const item of words) {
    const word = timedSpan(item, latestMs);
    if (word === null || word.start < line.start || word.end > line.end || word.start < previousStart) return null;
    taken.push({ text: word.text, time: word.start / 1000, end: word.end / 1000 });
    previousStart = word.start;
  }
  const spelled = taken.map((word) => word.text).join('').replace(WHITE_SPACE, '');
  return spelled === line.text.replace(WHITE_SPACE, '') ? taken : null;
}

export function readJsonTimedLines(lines: unknown, durationSeconds: number): LyricLine[] {
  if (!Array.isArray(lines) || lines.length > MAX_LINES) return [];
  const latestMs = (durationSeconds + END_SLACK_SECONDS) * 1000;
  const result: LyricLine[] = [];
  for (const item of lines) {
    const span = timedSpan(item, latestMs);
    if (span === null) continue;
    const line: LyricLine = { time: span.start / 1000, text: span.text, end: span.end / 1000 };
    const words = lineWords(span, (item as JsonObject)['words'], latestMs);
    if (words !== null) line.words = words;
    result.push(line);
  }
  return result.sort((a, b) => a.time - b.time);
}
