/**
 * Where the page finds the lyric services it calls itself. Inside the shell
 * the host hands them over on its marker, since it also builds the content
 * security policy from them; a page opened outside the shell uses the public
 * services.
 */

export interface ServiceAddresses {
  lrclib: string;
  amllTtmlDb: string;
  liriqo: string;
}

export const PUBLIC_SERVICE_ADDRESSES: Readonly<ServiceAddresses> = {
  lrclib: 'https://lrclib.net',
  amllTtmlDb: 'https://raw.githubusercontent.com/amll-dev/amll-ttml-db/main/',
  liriqo: 'https://api.liriqo.com',
};

function field(source: unknown, key: keyof ServiceAddresses): string {
  if (typeof source === 'object' && source !== null) {
    const value: unknown = (source as Record<string, unknown>)[key];
    if (typeof value === 'string' && value !== '') return value;
  }
  return PUBLIC_SERVICE_ADDRESSES[key];
}

/** Reads the host marker's `services`; `host` is only passed by tests. */
export function serviceAddresses(host: unknown = (globalThis as { mirlHost?: unknown }).mirlHost): ServiceAddresses {
  const services: unknown =
    typeof host === 'object' && host !== null ? (host as Record<string, unknown>)['services'] : undefined;
  return {
    lrclib: field(services, 'lrclib'),
    amllTtmlDb: field(services, 'amllTtmlDb'),
    liriqo: field(services, 'liriqo'),
  };
}
