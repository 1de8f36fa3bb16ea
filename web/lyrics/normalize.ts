/**
 * Text forms in which titles and artists reported by players are compared
 * with the names lyric services know a recording by.
 */

/** Folds case, accents and punctuation away, so ‘Beyoncé’ equals ‘BEYONCE’. */
export function normalizeText(text: string): string {
  return text
    .normalize('NFKD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replaceAll('&amp;', ' and ')
    .replace(/[^\p{L}\p{N}]+/gu, ' ')
    .trim();
}

// No `u` flag on purpose: `\b` must stay the ASCII word boundary, and with
// `iu` it would also treat U+017F and U+212A as word characters.
const DECORATION_WORD = String.raw`\b(?:official (?:video|audio|music (?:video|audio))|lyrics?|visuali[sz]er|hd|4k)`;
const DECORATED_GROUP = new RegExp(String.raw`\s*[(\[][^)\]]*?${DECORATION_WORD}[^)\]]*[)\]]`, 'gi');
const TRAILING_DECORATION =
  /\s*[-|]\s*(?:official (?:video|audio|music (?:video|audio))|lyrics?(?: video)?|visuali[sz]er)\s*$/i;
const ANY_GROUP = /\s*[(\[][^)\]]*[)\]]/g;

/** Removes what video sites add to a title, such as ‘(Official Video)’ or ‘- Lyrics’. */
export function stripTitleDecorations(title: string): string {
  return title.replace(DECORATED_GROUP, '').replace(TRAILING_DECORATION, '').trim();
}

/** The title without any bracketed group: what a search is made with. */
export function baseTitle(title: string): string {
  return stripTitleDecorations(title).replace(ANY_GROUP, '').trim();
}

const TOPIC_SUFFIX = /\s*-\s*topic\s*$/i;
const ARTIST_SEPARATOR = /\s+(?:and|feat\.?|ft\.?|featuring|x)\s+|\s*[&,;]\s*/i;

/** The leading artist of a credit such as ‘Artist feat. Guest’ or ‘Artist - Topic’. */
export function primaryArtist(artist: string): string {
  const withoutTopic = artist.replace(TOPIC_SUFFIX, '');
  const separator = ARTIST_SEPARATOR.exec(withoutTopic);
  const lead = separator ? withoutTopic.slice(0, separator.index) : withoutTopic;
  return lead.trim();
}

const VERSION_WORDS: ReadonlySet<string> = new Set([
  'live',
  'remix',
  'acoustic',
  'instrumental',
  'karaoke',
  'cover',
  'sped',
  'slowed',
  'reverb',
  'remaster',
  'remastered',
  'demo',
  'edit',
]);

/**
 * The words that mark a different take of a song, so a live take or a remix
 * is never shown for the studio recording. Equal texts mean the same version.
 */
export function versionTags(title: string): string {
  const normalized = normalizeText(title);
  if (normalized === '') return '';
  return normalized
    .split(' ')
    .filter((word) => VERSION_WORDS.has(word))
    .sort()
    .join('|');
}
