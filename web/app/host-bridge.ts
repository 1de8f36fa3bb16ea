/**
 * The page's only way to the host. Inside the shell the host injects
 * `window.mirlHost`; a page opened in a browser has none and sends nothing.
 */
export interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

interface InjectedHost {
  invoke: (command: string, args?: unknown) => Promise<unknown>;
}

function isInjectedHost(value: unknown): value is InjectedHost {
  return (
    typeof value === 'object' && value !== null && typeof (value as { invoke?: unknown }).invoke === 'function'
  );
}

/** Decided once at start from the marker; null means a browser preview. */
export function findHostBridge(scope: unknown = globalThis): HostBridge | null {
  const host: unknown = typeof scope === 'object' && scope !== null ? (scope as { mirlHost?: unknown }).mirlHost : undefined;
  if (!isInjectedHost(host)) return null;
  return { invoke: (command, args) => host.invoke(command, args ?? {}) };
}

export type LocalLyricsOrigin = 'sidecar' | 'tags' | 'folder';
export type LocalLyricsFormat = 'lrc' | 'ttml' | 'lyricsfile' | 'text';

/** Lyrics the host found in the user's own files for a session. */
export interface LocalLyrics {
  origin: LocalLyricsOrigin;
  /** The file's name without its folder. */
  name: string;
  format: LocalLyricsFormat;
  text: string;
}

const ORIGINS: readonly string[] = ['sidecar', 'tags', 'folder'] satisfies LocalLyricsOrigin[];
const FORMATS: readonly string[] = ['lrc', 'ttml', 'lyricsfile', 'text'] satisfies LocalLyricsFormat[];

function isLocalLyrics(value: unknown): value is LocalLyrics {
  if (typeof value !== 'object' || value === null) return false;
  const { origin, name, format, text } = value as Record<string, unknown>;
  return (
    typeof origin === 'string' &&
    ORIGINS.includes(origin) &&
    typeof name === 'string' &&
    typeof format === 'string' &&
    FORMATS.includes(format) &&
    typeof text === 'string'
  );
}

/**
 * The host's `local_lyrics`: lyrics beside the session's track, in its tags
 * or in the user's lyric folder, or null. An answer of another shape counts
 * as none; a failure of the command rejects with the host's text.
 */
export async function askLocalLyrics(host: HostBridge, id: string): Promise<LocalLyrics | null> {
  const answer: unknown = await host.invoke('local_lyrics', { id });
  return isLocalLyrics(answer) ? answer : null;
}
