import { beforeAll } from 'vitest';
import { loadYamlReader } from '../lyrics/yaml-reader';

/**
 * For a test file whose cases read Lyricsfile texts directly or settle runs without timers: the
 * app's own paths load the YAML library first (lyrics/yaml-reader.ts), and so do these cases.
 */
export function useLoadedYamlReader(): void {
  beforeAll(() => loadYamlReader());
}
