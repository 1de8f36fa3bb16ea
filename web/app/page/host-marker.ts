/**
 * What the host says about how the page runs, beside its command bridge, in
 * the marker it injects (`window.mirlHost`). A browser preview has no marker.
 */
import { platformOf, type Platform } from './platform-words';

export interface HostMarker {
  /** What the user should know about how the page runs; empty for nothing. */
  notice: string;
  platform: Platform;
}

export function readHostMarker(scope: unknown): HostMarker {
  const marker: unknown = typeof scope === 'object' && scope !== null ? (scope as { mirlHost?: unknown }).mirlHost : undefined;
  const fields = typeof marker === 'object' && marker !== null ? (marker as { notice?: unknown; platform?: unknown }) : {};
  return {
    notice: typeof fields.notice === 'string' ? fields.notice : '',
    platform: platformOf(fields.platform),
  };
}
