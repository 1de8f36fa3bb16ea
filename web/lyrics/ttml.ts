import type { TtmlDocument } from './model';
import { readTtmlDocument } from './ttml-read';

export { parseTtmlTime } from './ttml-time';

const MAX_CHARS = 2_000_000;

/** The parser's own complaint, when it refused the document. */
function parserError(doc: Document): string | undefined {
  const report = doc.getElementsByTagNameNS('*', 'parsererror')[0];
  if (!report) return undefined;
  // Chromium and WebKit wrap the message between two headings in a <div>.
  const detail = report.getElementsByTagNameNS('*', 'div')[0] ?? report;
  const message = (detail.textContent ?? '').trim();
  return message === '' ? 'Invalid TTML document.' : message;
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
  return readTtmlDocument(doc, { language: pageLanguage() });
}

/** The page's language, which picks among a file's translations; none outside a browser. */
function pageLanguage(): string | undefined {
  return typeof navigator === 'undefined' ? undefined : navigator.language;
}
