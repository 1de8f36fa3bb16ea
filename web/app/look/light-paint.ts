/**
 * Paints the side lights' parts into a 2D canvas as the style sheet once painted the elements:
 * each arc a soft blue gradient clipped to its ellipse, a one-pixel rim of the edge colour on
 * its inner side and a faint glow outside it; each spark a dot with its halo. Shadows in a
 * canvas are cast in the canvas's pixels, not the drawing's, so each glow's offset and blur are
 * carried through the part's map by hand.
 */

import {
  applyLinear,
  lengthScale,
  multiply,
  scaling,
  translation,
  type Affine,
  type LightPart,
} from './light-geometry';

export interface LightColours {
  /** The arcs' rim, the album's primary colour at half strength when one is set. */
  edge: string;
  /** The sparks and their halo. */
  spark: string;
}

/** #318bff at 0x18 of 0xff: the arcs' gradient and their outer glow. */
const ARC_BLUE = 'rgba(49, 139, 255, 0.0941)';
/** The same blue, fully clear, so the gradient fades without turning grey. */
const ARC_BLUE_CLEAR = 'rgba(49, 139, 255, 0)';
/** Where the gradient's centre lies in the arc's box, and the stop where it has faded out. */
const GRADIENT_CENTRE = { x: 0.78, y: 0.5 };
const GRADIENT_END = 0.7;

/** The arcs' outer glow: 14 px to the inner side, 38 px of blur, drawn 10 px inside the box. */
const ARC_GLOW = { x: 14, y: 0, blur: 38, spread: -10 };
/** The sparks' halo: centred, 8 px of blur, 2 px beyond the dot. */
const SPARK_HALO = { x: 0, y: 0, blur: 8, spread: 2 };
/** The rim is the arc less itself moved this far outwards. */
const RIM_SHIFT = -1;

/** A shape drawn far outside the canvas, so only its shadow lands on it. */
const FAR_OUTSIDE = 100_000;

interface Glow {
  x: number;
  y: number;
  blur: number;
  spread: number;
}

function setMap(context: CanvasRenderingContext2D, map: Affine): void {
  context.setTransform(map.a, map.b, map.c, map.d, map.e, map.f);
}

function addEllipse(context: CanvasRenderingContext2D, width: number, height: number, shift = 0, grow = 0): void {
  const radiusX = Math.max(0, width / 2 + grow);
  const radiusY = Math.max(0, height / 2 + grow);
  context.moveTo(width / 2 + shift + radiusX, height / 2);
  context.ellipse(width / 2 + shift, height / 2, radiusX, radiusY, 0, 0, 2 * Math.PI);
}

/** A glow outside the part's box, never under it, as an element's outer shadow is. */
function paintGlow(context: CanvasRenderingContext2D, part: LightPart, map: Affine, glow: Glow, colour: string): void {
  context.save();
  setMap(context, map);
  context.beginPath();
  context.rect(-FAR_OUTSIDE, -FAR_OUTSIDE, 2 * FAR_OUTSIDE, 2 * FAR_OUTSIDE);
  addEllipse(context, part.width, part.height);
  context.clip('evenodd');
  const [offsetX, offsetY] = applyLinear(map, glow.x, glow.y);
  context.shadowColor = colour;
  context.shadowBlur = glow.blur * lengthScale(map);
  context.shadowOffsetX = offsetX - FAR_OUTSIDE;
  context.shadowOffsetY = offsetY;
  context.setTransform(1, 0, 0, 1, FAR_OUTSIDE, 0);
  context.transform(map.a, map.b, map.c, map.d, map.e, map.f);
  context.beginPath();
  addEllipse(context, part.width, part.height, 0, glow.spread);
  context.fillStyle = '#000';
  context.fill();
  context.restore();
}

function paintGradient(context: CanvasRenderingContext2D, part: LightPart, map: Affine): void {
  const { width, height } = part;
  const centreX = GRADIENT_CENTRE.x * width;
  const centreY = GRADIENT_CENTRE.y * height;
  // An ellipse through the farthest corner, shaped as the farthest sides are: both radii √2 times those.
  const radiusX = Math.SQRT2 * Math.max(centreX, width - centreX);
  const radiusY = Math.SQRT2 * Math.max(centreY, height - centreY);
  context.save();
  setMap(context, map);
  context.beginPath();
  addEllipse(context, width, height);
  context.clip();
  context.transform(1, 0, 0, radiusY / radiusX, centreX, centreY);
  const gradient = context.createRadialGradient(0, 0, 0, 0, 0, radiusX);
  gradient.addColorStop(0, ARC_BLUE);
  gradient.addColorStop(GRADIENT_END, ARC_BLUE_CLEAR);
  context.fillStyle = gradient;
  context.fillRect(-radiusX, -radiusX, 2 * radiusX, 2 * radiusX);
  context.restore();
}

function paintRim(context: CanvasRenderingContext2D, part: LightPart, map: Affine, colour: string): void {
  context.save();
  setMap(context, map);
  context.beginPath();
  addEllipse(context, part.width, part.height);
  context.clip();
  context.beginPath();
  addEllipse(context, part.width, part.height);
  addEllipse(context, part.width, part.height, RIM_SHIFT);
  context.fillStyle = colour;
  context.fill('evenodd');
  context.restore();
}

function paintSpark(context: CanvasRenderingContext2D, part: LightPart, map: Affine, colour: string): void {
  paintGlow(context, part, map, SPARK_HALO, colour);
  context.save();
  setMap(context, map);
  context.beginPath();
  addEllipse(context, part.width, part.height);
  context.fillStyle = colour;
  context.fill();
  context.restore();
}

/**
 * Clears the canvas and paints `parts`, whose maps lead into the lights' container, where the
 * canvas's left edge lies at `left` and each container pixel is `scale` canvas pixels.
 */
export function paintLights(
  context: CanvasRenderingContext2D,
  parts: readonly LightPart[],
  colours: LightColours,
  place: { left: number; scale: number },
): void {
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, context.canvas.width, context.canvas.height);
  const toCanvas = multiply(scaling(place.scale), translation(-place.left, 0));
  for (const part of parts) {
    if (part.opacity <= 0 || part.width <= 0 || part.height <= 0) continue;
    const map = multiply(toCanvas, part.map);
    context.globalAlpha = Math.min(1, part.opacity);
    if (part.kind === 'spark') {
      paintSpark(context, part, map, colours.spark);
      continue;
    }
    paintGlow(context, part, map, ARC_GLOW, ARC_BLUE);
    paintGradient(context, part, map);
    paintRim(context, part, map, colours.edge);
  }
  context.globalAlpha = 1;
}
