/**
 * What the host says about how the page runs, beside its command bridge, in
 * the marker it injects (`window.mirlHost`). A browser preview has no marker.
 */
import { platformOf, type Platform } from './platform-words';

export interface HostMarker {
  /** What the user should know about how the page runs; empty for nothing. */
  notice: string;
  platform: Platform;
  /**
   * The system faces the host found installed, among those the page's font
   * stacks name; null when the host does not say, and the page finds out.
   */
  systemFaces: readonly string[] | null;
}

function textList(value: unknown): readonly string[] | null {
  return Array.isArray(value) && value.every((item) => typeof item === 'string') ? (value as string[]) : null;
}

export function readHostMarker(scope: unknown): HostMarker {
  const marker: unknown = typeof scope === 'object' && scope !== null ? (scope as { mirlHost?: unknown }).mirlHost : undefined;
  const fields = typeof marker === 'object' && marker !== null ? (marker as { notice?: unknown; platform?: unknown; systemFaces?: unknown }) : {};
  return {
    notice: typeof fields.notice === 'string' ? fields.notice : '',
    platform: platformOf(fields.platform),
    systemFaces: textList(fields.systemFaces),
  };
}
