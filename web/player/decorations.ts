// Placeholder until the stage's decorations land.
export function buildStageDecorations(document: Document): Node[] {
  const noise = document.createElement('div');
  noise.className = 'stage-noise';
  const sideLights = document.createElement('div');
  sideLights.className = 'side-lights';
  const ribbons = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
  ribbons.setAttribute('class', 'light-ribbons');
  return [noise, sideLights, ribbons];
}
