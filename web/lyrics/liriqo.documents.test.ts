import { describe, expect, it, vi } from 'vitest';
import { track } from './fixtures/sources/records';
import { liriqoWordRecord } from './liriqo';
import { parseTtml } from './ttml';

// Counts the documents LiriQo's reader parses, with the real reader behind.
vi.mock('./ttml', async (importOriginal) => {
  const actual = await importOriginal<typeof import('./ttml')>();
  return { ...actual, parseTtml: vi.fn(actual.parseTtml) };
});

describe('documents parsed per LiriQo answer', () => {
  it('parses 10 of an answer of 300 documents, then fails', () => {
    const empty = '<tt xmlns="http://www.w3.org/ns/ttml"><body/></tt>';
    const tracks = Array.from({ length: 300 }, () => ({ syncLevel: 'word', ttml: empty }));
    const metadata = { title: 'Song', artist: 'Artist', duration: 200 };
    expect(() => liriqoWordRecord({ metadata, tracks }, track())).toThrow('more than 10 TTML documents');
    expect(vi.mocked(parseTtml)).toHaveBeenCalledTimes(10);
  });
});
