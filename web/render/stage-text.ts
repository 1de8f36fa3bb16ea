/**
 * The stage's text at the canvas: its font, measures kept per font and text,
 * and the rows' places. WebKitGTK shapes a text anew on every measureText and
 * parses a font anew on every assignment, so both are done once where they can.
 */
import { currentFontStacks } from './font-families';

/**
 * The stage's font at a size. Its families are the page's stage stack: the
 * bundled Inter follows the Segoe faces so the canvas looks alike where they
 * are missing, and the symbol face covers the glyphs Inter lacks.
 */
export function stageFont(size: number): string {
  return `italic 750 ${size}px ${currentFontStacks().stage}`;
}

/** The part of a 2D context that sets fonts and measures text. */
export type TextContext = Pick<CanvasRenderingContext2D, 'font' | 'measureText'>;

/** How far a row's glyphs reach from its middle, as measureText reports them for centred text. */
export interface TextExtent {
  left: number;
  right: number;
  ascent: number;
  descent: number;
}

/** A text's advance width and how far its glyphs reach, as drawn: centred both ways. */
export type TextMeasure = TextExtent & { width: number };

/**
 * Measures of texts by font and text, valid while the page's fonts stay as they are. WebKitGTK
 * shapes the text anew on every measureText: a third of an ink frame for the window's texts, and
 * several milliseconds for a text it has not shaped before.
 */
export type MeasureCache = Map<string, TextMeasure>;

/** Enough for the texts of many tracks; past it the cache starts again. */
const MEASURES_KEPT = 2048;

/** The text's measure in the context's current font, which must be `font`. */
export function measureIn(context: TextContext, measures: MeasureCache, font: string, text: string): TextMeasure {
  const key = `${font}\n${text}`;
  let measure = measures.get(key);
  if (measure === undefined) {
    if (measures.size >= MEASURES_KEPT) measures.clear();
    const metrics = context.measureText(text);
    measure = {
      width: metrics.width,
      left: metrics.actualBoundingBoxLeft,
      right: metrics.actualBoundingBoxRight,
      ascent: metrics.actualBoundingBoxAscent,
      descent: metrics.actualBoundingBoxDescent,
    };
    measures.set(key, measure);
  }
  return measure;
}

/** The font a context was last given within one drawing. */
export interface FontInUse {
  font: string;
}

/** Sets the font unless the context has it already: setting even the same one makes it parse again. */
export function useFont(context: TextContext, inUse: FontInUse, font: string): void {
  if (inUse.font === font) return;
  context.font = font;
  inUse.font = font;
}

/** The rows' offsets from the text's middle: centred on it, `rowStep` apart. */
export function rowOffsets(count: number, rowStep: number): number[] {
  return Array.from({ length: count }, (_, r) => (r - (count - 1) / 2) * rowStep);
}
