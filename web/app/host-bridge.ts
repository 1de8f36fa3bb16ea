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
