/**
 * The user's lyric tools on the settings page: the recording chooser,
 * "Retry lyrics", the three source switches and the file input. This module
 * only wires the controls; what they do is the lookup's.
 */
import type { PageElements } from '../page/page-elements';
import { STORAGE_KEYS } from '../settings/setting-values';

export interface LyricToolActions {
  /** The value of the option the user selected in `#lyric-matches`. */
  recordingChosen(value: string): void;
  retry(): void;
  /** A source switch changed; its state is stored already. */
  sourceSwitched(): void;
  importFile(): void;
}

type ToolElements = Pick<
  PageElements,
  'lyricMatches' | 'retryLyrics' | 'localLyrics' | 'expandedProvider' | 'additionalCatalogs' | 'lrc'
>;

function store(storage: Storage | null, key: string, on: boolean): void {
  try {
    storage?.setItem(key, on ? 'true' : 'false');
  } catch {
    // A full or refused storage loses the setting, not the switch's effect now.
  }
}

export function installLyricTools(elements: ToolElements, storage: Storage | null, actions: LyricToolActions): void {
  elements.lyricMatches.addEventListener('change', () => actions.recordingChosen(elements.lyricMatches.value));
  elements.retryLyrics.addEventListener('click', () => actions.retry());
  const switches: [HTMLInputElement, string][] = [
    [elements.localLyrics, STORAGE_KEYS.localLyrics],
    [elements.expandedProvider, STORAGE_KEYS.expandedProvider],
    [elements.additionalCatalogs, STORAGE_KEYS.additionalCatalogs],
  ];
  for (const [input, key] of switches) {
    input.addEventListener('change', () => {
      store(storage, key, input.checked);
      actions.sourceSwitched();
    });
  }
  elements.lrc.addEventListener('change', () => actions.importFile());
}

/** The page's local storage, or none where the page may not use it. */
export function pageStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}
