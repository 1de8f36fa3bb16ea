/**
 * The YAML library, loaded on demand: it is about half of the page's entry
 * script, which runs before the first paint, and only Lyricsfile texts need
 * it. Every path that may parse one (a lookup run, a file import) awaits
 * `loadYamlReader()` before it does.
 */
import type * as Yaml from 'yaml';

export type YamlLibrary = typeof Yaml;

// The page's cache of the loaded library, and the one load in flight.
let library: YamlLibrary | null = null;
let loading: Promise<void> | null = null;

/** Loads the library once; a failed load is tried again at the next call. */
export function loadYamlReader(): Promise<void> {
  loading ??= import('yaml').then(
    (module) => {
      library = module;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

/** The library once loaded; before that, no Lyricsfile can be read. */
export function yamlLibrary(): YamlLibrary {
  if (library === null) throw new Error('The Lyricsfile reader is not loaded.');
  return library;
}
