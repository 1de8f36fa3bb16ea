import { describe, expect, it } from 'vitest';
import { PUBLIC_SERVICE_ADDRESSES, serviceAddresses } from './service-addresses';

describe('serviceAddresses', () => {
  it('uses the public services outside the shell', () => {
    expect(serviceAddresses(undefined)).toEqual({
      lrclib: 'https://lrclib.net',
      amllTtmlDb: 'https://raw.githubusercontent.com/amll-dev/amll-ttml-db/main/',
      liriqo: 'https://api.liriqo.com',
    });
  });

  it('takes what the host marker names, and the public address for anything it leaves out', () => {
    const host = {
      shell: 'webkitgtk',
      services: { lrclib: 'http://127.0.0.1:9001', amllTtmlDb: '', liriqo: 42 },
    };
    expect(serviceAddresses(host)).toEqual({
      lrclib: 'http://127.0.0.1:9001',
      amllTtmlDb: PUBLIC_SERVICE_ADDRESSES.amllTtmlDb,
      liriqo: PUBLIC_SERVICE_ADDRESSES.liriqo,
    });
  });

  it('reads the marker the host put on the page', () => {
    const page = globalThis as { mirlHost?: unknown };
    page.mirlHost = { services: { liriqo: 'http://127.0.0.1:9003' } };
    try {
      expect(serviceAddresses().liriqo).toBe('http://127.0.0.1:9003');
    } finally {
      delete page.mirlHost;
    }
  });
});
