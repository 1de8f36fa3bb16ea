import { describe, expect, test } from 'vitest';
import { buildStageDecorations } from './decorations';

function decorations(): HTMLElement {
  const stage = document.createElement('div');
  stage.append(...buildStageDecorations(document));
  return stage;
}

describe('the stage decorations', () => {
  test('come as noise, side lights and ribbons, hidden from assistive technology', () => {
    const stage = decorations();
    expect([...stage.children].map((child) => child.getAttribute('class'))).toEqual([
      'stage-noise',
      'side-lights',
      'light-ribbons',
    ]);
    for (const child of stage.children) expect(child.getAttribute('aria-hidden')).toBe('true');
  });

  test('give each side light two ellipses and a spark', () => {
    const lights = decorations().querySelectorAll('.side-light');
    expect([...lights].map((light) => light.className)).toEqual([
      'side-light side-light-left',
      'side-light side-light-right',
    ]);
    for (const light of lights) {
      expect(light.querySelectorAll('.light-frame-outer > .light-ellipse')).toHaveLength(1);
      expect(light.querySelectorAll('.light-frame-inner > .light-ellipse')).toHaveLength(1);
      expect(light.querySelectorAll('.light-spark')).toHaveLength(1);
    }
  });

  test('every paint and filter a ribbon names is defined in the drawing', () => {
    const ribbons = decorations().querySelector('svg.light-ribbons');
    if (ribbons === null) throw new Error('no ribbons');
    const paths = [...ribbons.querySelectorAll('path')];
    expect(paths).toHaveLength(3);
    const references = paths.flatMap((path) =>
      ['fill', 'stroke', 'filter']
        .map((name) => /^url\(#(.+)\)$/.exec(path.getAttribute(name) ?? '')?.[1])
        .filter((id): id is string => id !== undefined),
    );
    expect(references).toHaveLength(4);
    for (const id of references) expect(ribbons.querySelector(`defs > [id="${id}"]`), id).not.toBeNull();
    // The halo is the plain strokes again, wider and blurred.
    const [, halo, line] = paths;
    expect(halo?.getAttribute('d')).toBe(line?.getAttribute('d'));
    expect(halo?.getAttribute('stroke-width')).toBe('8');
    expect(ribbons.querySelector('feGaussianBlur')?.getAttribute('stdDeviation')).toBe('9');
  });
});
