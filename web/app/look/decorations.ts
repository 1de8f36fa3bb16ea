/**
 * The stage's decorations behind the lyrics: a faint noise texture, a glowing
 * arc at each side edge and the light ribbons. They are plain elements whose
 * place and motion come from the style sheet, so reduced motion, immersive
 * mode and the play state switch them without any script. The side lights'
 * stepped key frames are made here, once, as a style sheet; their painting is
 * a canvas's (side-lights.ts).
 */

import { sideLightKeyframes } from './light-steps';

const SVG_NS = 'http://www.w3.org/2000/svg';

const RIBBON_FILL_PATH =
  'M-80 270C230 310 290 30 650-50L300-80C270 160 150 230-80 270ZM480 660C770 590 860 455 1260 340L1260 660Z';
const RIBBON_STROKE_PATH =
  'M-80 270C230 310 290 30 650-50M480 660C770 590 860 455 1260 340M180 485C530 335 710 540 1130 470';

// The ids are page-wide, so they carry a prefix no other part of the page uses.
const FILL_GRADIENT_ID = 'mirl-ribbon-fill';
const STROKE_GRADIENT_ID = 'mirl-ribbon-stroke';
const HALO_FILTER_ID = 'mirl-ribbon-halo';

interface Stop {
  offset: string;
  color: string;
  opacity: string;
}

function svgElement(document: Document, tag: string, attributes: Record<string, string>): SVGElement {
  const made = document.createElementNS(SVG_NS, tag) as SVGElement;
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  return made;
}

function gradient(
  document: Document,
  id: string,
  direction: { x2: string; y2: string },
  stops: readonly Stop[],
): SVGElement {
  const made = svgElement(document, 'linearGradient', { id, x1: '0', y1: '0', ...direction });
  for (const stop of stops) {
    made.append(
      svgElement(document, 'stop', { offset: stop.offset, 'stop-color': stop.color, 'stop-opacity': stop.opacity }),
    );
  }
  return made;
}

function lightRibbons(document: Document): SVGElement {
  const svg = svgElement(document, 'svg', {
    class: 'light-ribbons',
    viewBox: '0 0 1200 600',
    preserveAspectRatio: 'none',
    'aria-hidden': 'true',
    focusable: 'false',
  });
  const defs = svgElement(document, 'defs', {});
  defs.append(
    gradient(document, FILL_GRADIENT_ID, { x2: '1', y2: '1' }, [
      { offset: '0', color: '#327cdd', opacity: '0' },
      { offset: '0.52', color: '#3d8ff4', opacity: '0.17' },
      { offset: '1', color: '#8fd6ff', opacity: '0' },
    ]),
    gradient(document, STROKE_GRADIENT_ID, { x2: '1', y2: '0' }, [
      { offset: '0', color: '#357cf4', opacity: '0' },
      { offset: '0.48', color: '#b2e6ff', opacity: '1' },
      { offset: '0.62', color: '#4da3ff', opacity: '0.5' },
      { offset: '1', color: '#246ac8', opacity: '0' },
    ]),
  );
  // The blurred copy spreads well beyond the stroke's box; the region keeps it from being cut square.
  const halo = svgElement(document, 'filter', {
    id: HALO_FILTER_ID,
    x: '-10%',
    y: '-30%',
    width: '120%',
    height: '160%',
  });
  halo.append(svgElement(document, 'feGaussianBlur', { stdDeviation: '9' }));
  defs.append(halo);

  const strokes = { d: RIBBON_STROKE_PATH, fill: 'none', stroke: `url(#${STROKE_GRADIENT_ID})` };
  svg.append(
    defs,
    svgElement(document, 'path', { class: 'ribbon-fill', d: RIBBON_FILL_PATH, fill: `url(#${FILL_GRADIENT_ID})` }),
    svgElement(document, 'path', {
      class: 'ribbon-halo',
      ...strokes,
      'stroke-width': '8',
      opacity: '0.8',
      filter: `url(#${HALO_FILTER_ID})`,
    }),
    svgElement(document, 'path', { class: 'ribbon-line', ...strokes, 'stroke-width': '1.2' }),
  );
  return svg;
}

function div(document: Document, className: string, children: Node[] = []): HTMLDivElement {
  const made = document.createElement('div');
  made.className = className;
  made.append(...children);
  return made;
}

/** One glowing arc: a large ellipse, a smaller one inside it and a drifting spark. */
function sideLight(document: Document, side: 'left' | 'right'): HTMLDivElement {
  // Each ellipse sits in a frame that fixes its place and resting opacity, so its
  // sway animation can change opacity and transform without losing either.
  const ellipse = (frame: string): HTMLDivElement =>
    div(document, `light-frame ${frame}`, [div(document, 'light-ellipse')]);
  return div(document, `side-light side-light-${side}`, [
    ellipse('light-frame-outer'),
    ellipse('light-frame-inner'),
    div(document, 'light-spark'),
  ]);
}

const MOTION_STYLE_ID = 'side-light-motion';

function addSideLightMotion(document: Document): void {
  if (document.getElementById(MOTION_STYLE_ID) !== null) return;
  const style = document.createElement('style');
  style.id = MOTION_STYLE_ID;
  style.textContent = sideLightKeyframes();
  document.head.append(style);
}

/** The noise, the side lights and the light ribbons, in the order they stack. */
export function buildStageDecorations(document: Document): Node[] {
  addSideLightMotion(document);
  const noise = div(document, 'stage-noise');
  noise.setAttribute('aria-hidden', 'true');
  const sideLights = div(document, 'side-lights', [sideLight(document, 'left'), sideLight(document, 'right')]);
  sideLights.setAttribute('aria-hidden', 'true');
  return [noise, sideLights, lightRibbons(document)];
}
