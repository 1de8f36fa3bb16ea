import type { LyricLine, LyricWord } from './model';
import { yamlLibrary } from './yaml-reader';

const MAX_CHARS = 2_000_000;
const MAX_LINES = 10_000;

type Mapping = Record<string, unknown>;

interface Item {
  text: string;
  startMs: number;
  endMs: number | undefined;
}

function isMapping(value: unknown): value is Mapping {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isMsInteger(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0;
}

/** A line or word item, or undefined when its text or times are unusable. */
function readItem(value: unknown): Item | undefined {
  if (!isMapping(value)) return undefined;
  const { text, start_ms: startMs } = value;
  if (typeof text !== 'string' || !isMsInteger(startMs)) return undefined;
  if (!Object.hasOwn(value, 'end_ms')) return { text, startMs, endMs: undefined };
  const endMs = value.end_ms;
  // An explicit null end is as broken as a negative one.
  if (!isMsInteger(endMs) || endMs < startMs) return undefined;
  return { text, startMs, endMs };
}

function toWord(item: Item): LyricWord {
  const word: LyricWord = { time: item.startMs / 1000, text: item.text };
  if (item.endMs !== undefined) word.end = item.endMs / 1000;
  return word;
}

/**
 * Words are kept only when they spell the line exactly and stay inside its
 * times; a partial or drifting set would draw wrong highlights, so the line
 * falls back to line timing instead.
 */
function acceptedWords(line: Item, words: unknown): LyricWord[] | undefined {
  if (!Array.isArray(words)) return undefined;
  const items: Item[] = [];
  for (const value of words) {
    const item = readItem(value);
    if (item) items.push(item);
  }
  if (items.length === 0) return undefined;
  items.sort((a, b) => a.startMs - b.startMs);
  if (items.map((item) => item.text).join('') !== line.text) return undefined;
  for (const item of items) {
    if (item.startMs < line.startMs) return undefined;
    if (line.endMs !== undefined && (item.endMs ?? item.startMs) > line.endMs) return undefined;
  }
  return items.map(toWord);
}

/**
 * Reads the strict YAML into plain values; aliases fail with the reader's own
 * error. The YAML library must have been loaded (`loadYamlReader`).
 */
function readYaml(text: string): unknown {
  const doc = yamlLibrary().parseDocument(text, {
    version: '1.2',
    // Named explicitly so a %YAML 1.1 directive cannot switch schemas, and
    // without the 1.1 extras (!!set, !!timestamp, ...) the core schema
    // would otherwise still resolve.
    schema: 'core',
    resolveKnownTags: false,
    uniqueKeys: true,
    strict: true,
    merge: false,
    prettyErrors: false,
  });
  // Unknown tags only warn, so warnings are refused along with errors; this
  // also covers a second document in the text.
  if (doc.errors.length > 0 || doc.warnings.length > 0) {
    throw new Error('Invalid Lyricsfile YAML.');
  }
  return doc.toJS({ maxAliasCount: 0 });
}

/** Reads a Lyricsfile (YAML) into lines sorted by time. */
export function parseLyricsfile(text: string): LyricLine[] {
  if (text.length > MAX_CHARS) throw new Error('Lyricsfile exceeds 2 MB.');
  const root = readYaml(text);
  if (!isMapping(root) || root.version !== '1.0' || !Array.isArray(root.lines)) {
    throw new Error('Unsupported Lyricsfile version or lines.');
  }
  const lines: LyricLine[] = [];
  for (const value of root.lines) {
    if (lines.length >= MAX_LINES) break;
    const item = readItem(value);
    if (!item) continue;
    const line: LyricLine = { time: item.startMs / 1000, text: item.text };
    if (item.endMs !== undefined) line.end = item.endMs / 1000;
    const words = acceptedWords(item, (value as Mapping).words);
    if (words) line.words = words;
    lines.push(line);
  }
  return lines.sort((a, b) => a.time - b.time);
}
