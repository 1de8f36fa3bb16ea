import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { baseTitle, primaryArtist, stripTitleDecorations } from './normalize';

// The plain patterns that say what the title and artist rules mean. They take
// quadratic time on long runs of blanks or brackets, which is why the module
// scans instead; on short texts both must agree exactly.
const reference = {
  stripTitleDecorations(title: string): string {
    return title
      .replace(/\s*[(\[][^)\]]*?\b(?:official (?:video|audio|music (?:video|audio))|lyrics?|visuali[sz]er|hd|4k)[^)\]]*[)\]]/gi, '')
      .replace(/\s*[-|]\s*(?:official (?:video|audio|music (?:video|audio))|lyrics?(?: video)?|visuali[sz]er)\s*$/i, '')
      .trim();
  },
  baseTitle(title: string): string {
    return reference.stripTitleDecorations(title).replace(/\s*[(\[][^)\]]*[)\]]/g, '').trim();
  },
  primaryArtist(artist: string): string {
    const withoutTopic = artist.replace(/\s*-\s*topic\s*$/i, '');
    const separator = /\s+(?:and|feat\.?|ft\.?|featuring|x)\s+|\s*[&,;]\s*/i.exec(withoutTopic);
    return (separator ? withoutTopic.slice(0, separator.index) : withoutTopic).trim();
  },
};

const pieces = [' ', '  ', '\t', '\u00a0', '(', ')', '[', ']', '-', '|', '&', ',', ';', '.', 'a', 'x', 'Song', 'é',
  'official ', 'Official Video', 'music ', 'audio', 'video', 'lyric', 'Lyrics', 'visualiser', 'HD', 'hdr', '4K',
  'Live', 'feat', 'ft.', 'and', 'featuring', 'Topic', '_hd', 'shd'];
const text = fc.array(fc.constantFrom(...pieces), { maxLength: 14 }).map((parts) => parts.join(''));

describe('title and artist rules', () => {
  it.each([
    ['stripTitleDecorations', stripTitleDecorations, reference.stripTitleDecorations],
    ['baseTitle', baseTitle, reference.baseTitle],
    ['primaryArtist', primaryArtist, reference.primaryArtist],
  ] as const)('%s agrees with its plain pattern', (_name, rule, plain) => {
    fc.assert(fc.property(text, (input) => rule(input) === plain(input)), { numRuns: 3000 });
  });

  // A web page can name its media anything; such a title must not freeze the
  // page. The plain patterns would take minutes on these.
  it.each([
    ['brackets that never close', '('.repeat(200_000)],
    ['blanks between two words', `a${' '.repeat(200_000)}b`],
    ['decoration words in an open bracket', `(${'hd '.repeat(60_000)}`],
    ['blanks and dashes', `Song${' - '.repeat(60_000)}x`],
  ])('handles %s', (_name, input) => {
    expect(baseTitle(input).length).toBeGreaterThan(0);
    expect(primaryArtist(input).length).toBeGreaterThan(0);
  });
});
