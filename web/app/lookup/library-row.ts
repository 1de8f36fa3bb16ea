/**
 * The settings row "Lyric library": how many tracks it holds and their size,
 * and "Clear library", which asks once, in the button itself, before it
 * empties the library. A second activation confirms; leaving the button or
 * Escape takes the question back.
 */
import { libraryStatsText } from '../library/library-size';
import { LIBRARY_UNAVAILABLE_TEXT } from '../library/lyric-library';
import type { PageElements } from '../page/page-elements';
import type { LibraryMemory } from './library-memory';

export const CLEAR_LIBRARY_TEXT = 'Clear library';
export const CONFIRM_CLEAR_TEXT = 'Clear library? Click again';

type RowElements = Pick<PageElements, 'libraryStats' | 'clearLibrary'>;

export function installLibraryRow(elements: RowElements, memory: LibraryMemory): void {
  const { libraryStats, clearLibrary } = elements;
  let armed = false;
  const arm = (on: boolean): void => {
    armed = on;
    clearLibrary.textContent = on ? CONFIRM_CLEAR_TEXT : CLEAR_LIBRARY_TEXT;
  };
  const refresh = async (): Promise<void> => {
    const stats = await memory.stats();
    libraryStats.textContent = stats === null ? LIBRARY_UNAVAILABLE_TEXT : libraryStatsText(stats);
    clearLibrary.disabled = memory.isUnavailable();
  };
  memory.onChange(() => void refresh());
  clearLibrary.addEventListener('click', () => {
    if (!armed) {
      arm(true);
      return;
    }
    arm(false);
    // The row is refreshed by the library's own report of the clear.
    void memory.clear();
  });
  clearLibrary.addEventListener('blur', () => arm(false));
  clearLibrary.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && armed) {
      event.stopPropagation();
      arm(false);
    }
  });
}
