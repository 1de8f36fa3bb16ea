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

// Titles and artists come from whatever a player or a web page reports, so
// every pattern here runs in linear time: a run of blanks is only ever
// entered at its start (the `(?<!\s)` guards), and bracketed groups are
// found by one scan instead of a pattern that restarts at every bracket.

// No `u` flag on purpose: `\b` must stay the ASCII word boundary, and with
// `iu` the letters would also match U+017F and U+212A.
const DECORATION_WORD = /\b(?:official (?:video|audio|music (?:video|audio))|lyrics?|visuali[sz]er|hd|4k)/i;
const TRAILING_DECORATION =
  /(?<!\s)\s*[-|]\s*(?:official (?:video|audio|music (?:video|audio))|lyrics?(?: video)?|visuali[sz]er)\s*$/i;
const BLANK = /\s/;

interface BracketGroup {
  /** Where the blanks before the opening bracket begin. */
  from: number;
  /** Just after the closing bracket. */
  to: number;
  inside: string;
}

/**
 * The bracketed groups of a title: an opening "(" or "[" up to the next ")"
 * or "]" (the kinds may be mixed), together with the blanks before it. An
 * opening bracket inside a group belongs to the group's text.
 */
function bracketGroups(title: string): BracketGroup[] {
  const groups: BracketGroup[] = [];
  let opener = -1;
  for (let index = 0; index < title.length; index += 1) {
    const char = title[index];
    if (char === '(' || char === '[') {
      if (opener < 0) opener = index;
    } else if ((char === ')' || char === ']') && opener >= 0) {
      let from = opener;
      while (from > 0 && BLANK.test(title[from - 1] ?? '')) from -= 1;
      groups.push({ from, to: index + 1, inside: title.slice(opener + 1, index) });
      opener = -1;
    }
  }
  return groups;
}

function removeGroups(title: string, remove: (inside: string) => boolean): string {
  let kept = '';
  let copied = 0;
  for (const group of bracketGroups(title)) {
    if (!remove(group.inside)) continue;
    kept += title.slice(copied, group.from);
    copied = group.to;
  }
  return kept + title.slice(copied);
}

/** Removes what video sites add to a title, such as ‘(Official Video)’ or ‘- Lyrics’. */
export function stripTitleDecorations(title: string): string {
  const withoutGroups = removeGroups(title, (inside) => DECORATION_WORD.test(inside));
  return withoutGroups.replace(TRAILING_DECORATION, '').trim();
}

/** The title without any bracketed group: what a search is made with. */
export function baseTitle(title: string): string {
  return removeGroups(stripTitleDecorations(title), () => true).trim();
}

const TOPIC_SUFFIX = /(?<!\s)\s*-\s*topic\s*$/i;
const ARTIST_SEPARATOR = /(?<!\s)\s+(?:and|feat\.?|ft\.?|featuring|x)\s+|(?<!\s)\s*[&,;]\s*/i;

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
