/**
 * Translations and romanisations beside a TTML document's sung lines: spans
 * of the paragraph marked by role, and the head's blocks keyed by the
 * paragraph's key. Where a file gives several languages, one is chosen for
 * the whole file, so the lines do not change language from one to the next.
 */
import type { LyricLine } from './model';

export type AnnotationKind = 'translation' | 'romanisation';

/** One translation or romanisation as it is read; its text is gathered in pieces. */
export interface Annotation {
  kind: AnnotationKind;
  /** The `xml:lang` given with it, if any. */
  language: string | undefined;
  parts: string[];
}

function primarySubtag(tag: string): string {
  return (tag.split('-')[0] ?? '').toLowerCase();
}

/** The text shown: white space runs made one blank, and none at the ends. */
function shownText(annotation: Annotation): string {
  return annotation.parts.join('').replace(/\s+/gu, ' ').trim();
}

interface Shown {
  text: string;
  language: string | undefined;
}

/** Of some annotations of one kind: the first in the chosen language, and the first at all. */
interface Pick {
  inChosen: Shown | undefined;
  first: Shown | undefined;
}

type Picks = Record<AnnotationKind, Pick>;

const KINDS: readonly AnnotationKind[] = ['translation', 'romanisation'];

const LANGUAGE_FIELD = { translation: 'translationLanguage', romanisation: 'romanisationLanguage' } as const;

/** Every annotation of a document, and the language chosen for each kind. */
export class DocumentAnnotations {
  /** Each kind's languages in the order the document first gives them. */
  private readonly languages: Record<AnnotationKind, Set<string | undefined>> = {
    translation: new Set(),
    romanisation: new Set(),
  };
  private readonly keyed = new Map<string, Annotation[]>();
  /** The head's picks per key, made once however many lines share a key. */
  private readonly keyedPicks = new Map<string, Picks>();
  private chosen: Record<AnnotationKind, string | undefined> | undefined;

  constructor(private readonly preferred: string | undefined) {}

  /** Starts an annotation read in the head for the line with `key`. */
  keyedAnnotation(key: string, kind: AnnotationKind, language: string | undefined): Annotation {
    const annotation = this.start(kind, language);
    const list = this.keyed.get(key);
    if (list) list.push(annotation);
    else this.keyed.set(key, [annotation]);
    return annotation;
  }

  /** Starts an annotation read inside a paragraph; the paragraph keeps it. */
  start(kind: AnnotationKind, language: string | undefined): Annotation {
    this.languages[kind].add(language);
    return { kind, language, parts: [] };
  }

  /**
   * Gives `line` the translation and romanisation of its own annotations and
   * of the head's under `key`: the first in the file's chosen language, else
   * the first. Called once the whole document has been read.
   */
  attach(line: LyricLine, own: readonly Annotation[], key: string | null): void {
    const ownPicks = own.length === 0 ? undefined : this.picks(own);
    const headPicks = key === null ? undefined : this.picksForKey(key);
    for (const kind of KINDS) {
      const mine = ownPicks?.[kind];
      const head = headPicks?.[kind];
      const shown = mine?.inChosen ?? head?.inChosen ?? mine?.first ?? head?.first;
      if (shown === undefined) continue;
      line[kind] = shown.text;
      if (shown.language !== undefined) line[LANGUAGE_FIELD[kind]] = shown.language;
    }
  }

  private picksForKey(key: string): Picks | undefined {
    const annotations = this.keyed.get(key);
    if (annotations === undefined) return undefined;
    let picks = this.keyedPicks.get(key);
    if (picks === undefined) {
      picks = this.picks(annotations);
      this.keyedPicks.set(key, picks);
    }
    return picks;
  }

  private picks(annotations: readonly Annotation[]): Picks {
    const chosen = this.chosenLanguages();
    const picks: Picks = {
      translation: { inChosen: undefined, first: undefined },
      romanisation: { inChosen: undefined, first: undefined },
    };
    for (const annotation of annotations) {
      const pick = picks[annotation.kind];
      if (pick.inChosen !== undefined) continue;
      const text = shownText(annotation);
      if (text === '') continue;
      const shown = { text, language: annotation.language };
      pick.first ??= shown;
      if (annotation.language === chosen[annotation.kind]) pick.inChosen = shown;
    }
    return picks;
  }

  /** Per kind, the file's first language whose primary subtag is the preferred one's, else its first. */
  private chosenLanguages(): Record<AnnotationKind, string | undefined> {
    if (this.chosen === undefined) {
      const wanted = this.preferred === undefined || this.preferred === '' ? undefined : primarySubtag(this.preferred);
      const choose = (kind: AnnotationKind): string | undefined => {
        const seen = [...this.languages[kind]];
        const match = seen.find((language) => language !== undefined && primarySubtag(language) === wanted);
        return match ?? seen[0];
      };
      this.chosen = { translation: choose('translation'), romanisation: choose('romanisation') };
    }
    return this.chosen;
  }
}
