// Hides or shows the stage's decorations (side lights, ribbons, noise) in a running page by a
// style the benchmark injects through the inspector, so the product carries no switch for it.
const HIDDEN = '.side-lights, .light-ribbons, .stage-noise { display: none !important; }';

export function setDecorationsHidden(inspector, hidden) {
  return inspector.evaluate(`(() => {
    document.getElementById('bench-hidden-decorations')?.remove();
    if (${hidden}) {
      const style = document.createElement('style');
      style.id = 'bench-hidden-decorations';
      style.textContent = ${JSON.stringify(HIDDEN)};
      document.head.append(style);
    }
    return true;
  })()`);
}
