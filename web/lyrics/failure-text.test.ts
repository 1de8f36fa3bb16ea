import { describe, expect, test } from 'vitest';
import { failureText } from './failure-text';

describe('failureText', () => {
  test.each([
    ['a host error text, unchanged', 'Command media_seek not found', 'Command media_seek not found'],
    ['an error raised in the page', new TypeError('Failed to fetch'), 'TypeError: Failed to fetch'],
    ['an abort', new DOMException('The operation was aborted.', 'AbortError'), 'AbortError: The operation was aborted.'],
    ['an object without a message', { name: 'Odd' }, '[object Object]'],
    ['a number', 42, '42'],
    ['nothing', undefined, 'undefined'],
  ])('%s', (_name, failure, text) => {
    expect(failureText(failure)).toBe(text);
  });
});
