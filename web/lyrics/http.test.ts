import { describe, expect, test } from 'vitest';
import { endlessAnswer, settle, streamedAnswer } from './fixtures/sources/fakes';
import { readBodyText, type BodyBound, type FetchResponse } from './http';

const BOUND: BodyBound = { maxBytes: 1_000_000, tooLargeText: 'Too large here.' };

function pending(response: FetchResponse, signal = new AbortController().signal) {
  return { response, signal };
}

const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text);

describe('readBodyText', () => {
  test('a body that never ends is read to its bound, cancelled, and read no further', async () => {
    const endless = endlessAnswer(65_536);
    await expect(readBodyText(pending(endless.response), BOUND)).rejects.toThrow(new Error('Too large here.'));
    expect(endless.pulled).toBeGreaterThan(BOUND.maxBytes);
    expect(endless.pulled).toBeLessThanOrEqual(BOUND.maxBytes + 65_536);
    expect(endless.cancelled).toBe(true);
    const pulled = endless.pulled;
    await settle(50);
    expect(endless.pulled).toBe(pulled);
  });

  test.each([
    ['exactly at the bound', 1_000_000, true],
    ['one byte past it', 1_000_001, false],
  ])('a body %s', async (_name, size, passes) => {
    const half = Math.floor(size / 2);
    const body = streamedAnswer([new Uint8Array(half).fill(0x62), new Uint8Array(size - half).fill(0x62)]);
    const read = readBodyText(pending(body), BOUND);
    if (passes) expect(await read).toBe('b'.repeat(size));
    else await expect(read).rejects.toThrow('Too large here.');
  });

  test('an announced length past the bound is refused before a byte is read', async () => {
    const endless = endlessAnswer(65_536, { 'Content-Length': '1000001' });
    await expect(readBodyText(pending(endless.response), BOUND)).rejects.toThrow('Too large here.');
    expect(endless.pulled).toBe(0);
    expect(endless.cancelled).toBe(true);
  });

  test('characters split between pieces, and a leading BOM, read as the whole text would', async () => {
    const bytes = utf8('\uFEFFcaf\u00e9 \u{1F3B5} \u4f60\u597d');
    const pieces = Array.from(bytes, (byte) => Uint8Array.of(byte));
    expect(await readBodyText(pending(streamedAnswer(pieces)), BOUND)).toBe('caf\u00e9 \u{1F3B5} \u4f60\u597d');
  });

  test('a cancelled request stops the stream with its reason', async () => {
    const endless = endlessAnswer(1000);
    const controller = new AbortController();
    const read = readBodyText(pending(endless.response, controller.signal), BOUND);
    await settle(5);
    controller.abort('track changed');
    await expect(read).rejects.toBe('track changed');
    await settle(10);
    expect(endless.cancelled).toBe(true);
    const pulled = endless.pulled;
    await settle(50);
    expect(endless.pulled).toBe(pulled);
  });

  test('a request cancelled before its body is read reads none of it', async () => {
    const endless = endlessAnswer(1000);
    const controller = new AbortController();
    controller.abort('gone');
    await expect(readBodyText(pending(endless.response, controller.signal), BOUND)).rejects.toBe('gone');
    await settle(50);
    expect(endless.pulled).toBe(0);
    expect(endless.cancelled).toBe(true);
  });

  test('a body read whole (no stream) is held to the same bound, in bytes', async () => {
    const whole = (text: string): FetchResponse => ({ status: 200, ok: true, headers: new Headers(), text: async () => text });
    const small: BodyBound = { maxBytes: 4, tooLargeText: 'Too large here.' };
    expect(await readBodyText(pending(whole('\u00e9\u00e9')), small)).toBe('\u00e9\u00e9');
    await expect(readBodyText(pending(whole('\u00e9\u00e9a')), small)).rejects.toThrow('Too large here.');
  });
});
