/** The style buttons' click: one selected button, its preset on the stage. Storing it is the settings' job. */
export function selectStylePreset(
  elements: { stage: HTMLElement; styleButtons: readonly HTMLButtonElement[] },
  button: HTMLButtonElement,
): void {
  for (const other of elements.styleButtons) {
    const chosen = other === button;
    other.classList.toggle('selected', chosen);
    other.setAttribute('aria-pressed', chosen ? 'true' : 'false');
  }
  const style = button.dataset['style'];
  if (style !== undefined) elements.stage.setAttribute('data-style', style);
}
