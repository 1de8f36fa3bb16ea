/**
 * The page's font stacks, without the system faces this machine lacks.
 *
 * The stacks name the Segoe faces first and the bundled Inter after them. A
 * family the system lacks is not free: WebKit asks the system's font matcher
 * for it at every size, weight and style the page uses, and on Linux each of
 * those questions costs one to three milliseconds, which made up most of the
 * time before the first paint. So the page finds out once, at start-up, which
 * of the faces exist and drops the others from its stacks; where they all
 * exist the style sheet's stacks stay as they are. Inside the desktop app the
 * host names them; elsewhere the page measures, which costs a lookup of its
 * own for every missing face.
 */

/** The system faces the stacks prefer, each looked for once. */
export const SYSTEM_FACES = ['Segoe UI Variable Display', 'Segoe UI Variable Text', 'Segoe UI Variable', 'Segoe UI'] as const;
export type SystemFace = (typeof SYSTEM_FACES)[number];

/** The bundled faces, which follow the system faces in every stack. */
const BUNDLED_TAIL = ['"Inter Variable"', '"Mirl Symbols"'];

export interface FontStacks {
  /** `--font-text`: the page's text. */
  text: string;
  /** `--font-display`: headings and the brand. */
  display: string;
  /** `--font-line`: whole lyric lines. */
  line: string;
  /** The lyric stage's ink canvas. */
  stage: string;
}

function stack(faces: readonly SystemFace[], has: (face: SystemFace) => boolean, generic: readonly string[]): string {
  const system = faces.filter(has).map((face) => `"${face}"`);
  return [...system, ...BUNDLED_TAIL, ...generic].join(', ');
}

/** The stacks with only the system faces `has` accepts. */
export function fontStacks(has: (face: SystemFace) => boolean): FontStacks {
  return {
    text: stack(['Segoe UI Variable Text', 'Segoe UI'], has, ['Arial', 'sans-serif']),
    display: stack(['Segoe UI Variable Display', 'Segoe UI Variable Text', 'Segoe UI'], has, ['Arial', 'sans-serif']),
    line: stack(['Segoe UI'], has, ['Arial', 'sans-serif']),
    stage: stack(['Segoe UI Variable', 'Segoe UI'], has, ['sans-serif']),
  };
}

/** The stacks as the style sheet writes them, every system face in place. */
export const FULL_FONT_STACKS = fontStacks(() => true);

/** The part of a 2D context that measuring needs. */
export type MeasuringContext = Pick<CanvasRenderingContext2D, 'font' | 'measureText'>;

// Wide and narrow letters, so that two faces almost never measure alike.
const PROBE_TEXT = 'mmmmmmmmmmlli WQ@#';
const GENERIC_FALLBACKS = ['monospace', 'serif'];

/**
 * The system faces that exist: a missing face falls through to the generic
 * family behind it and measures exactly like it, against both generics.
 */
export function presentFaces(context: MeasuringContext): Set<SystemFace> {
  const width = (font: string): number => {
    context.font = `72px ${font}`;
    return context.measureText(PROBE_TEXT).width;
  };
  const baselines = GENERIC_FALLBACKS.map((generic) => [generic, width(generic)] as const);
  const present = SYSTEM_FACES.filter((face) =>
    baselines.some(([generic, baseline]) => width(`"${face}", ${generic}`) !== baseline),
  );
  return new Set(present);
}

// The page's cache: the stacks found at start-up, read by the lyric stage.
let pageStacks: FontStacks = FULL_FONT_STACKS;

/** The stacks the page uses; the full ones until `adoptFontStacks` ran. */
export function currentFontStacks(): FontStacks {
  return pageStacks;
}

/** The faces of `names` the stacks know, as a host names the installed ones. */
export function namedFaces(names: readonly string[]): Set<SystemFace> {
  return new Set(SYSTEM_FACES.filter((face) => names.includes(face)));
}

/** Which faces exist: as `named` says, or else measured; null when neither can tell. */
function findFaces(document: Document, named: readonly string[] | null): Set<SystemFace> | null {
  if (named !== null) return namedFaces(named);
  const context = document.createElement('canvas').getContext('2d');
  return context ? presentFaces(context) : null;
}

/**
 * Gives the page stacks without the missing faces, before its first layout:
 * the faces `named` lists (the host's answer), or those measured when none is
 * named. Without a 2D context to measure with the stacks stay full.
 */
export function adoptFontStacks(document: Document, named: readonly string[] | null = null): FontStacks {
  const present = findFaces(document, named);
  if (present === null) return pageStacks;
  pageStacks = fontStacks((face) => present.has(face));
  if (present.size < SYSTEM_FACES.length) {
    const root = document.documentElement.style;
    root.setProperty('--font-text', pageStacks.text);
    root.setProperty('--font-display', pageStacks.display);
    root.setProperty('--font-line', pageStacks.line);
  }
  return pageStacks;
}
