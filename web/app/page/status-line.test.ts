import { describe, expect, test } from 'vitest';
import { StatusLine, statusLineText } from './status-line';

const NOTICE = "The page runs without WebKit's sandbox: bubblewrap cannot make its namespaces here.";

describe('the status line', () => {
  test.each([
    ['a message and no notice', 'Matched.', '', 'Matched.'],
    ['nothing at all', '', '', ''],
    ['the notice alone', '', NOTICE, NOTICE],
    ['the notice after the message', 'Matched.', NOTICE, `Matched. ${NOTICE}`],
    ['a message that holds the notice already', `Matched. ${NOTICE}`, NOTICE, `Matched. ${NOTICE}`],
  ])('shows %s', (_name, message, notice, shown) => {
    expect(statusLineText(message, notice)).toBe(shown);
  });

  test('keeps the message apart from the notice, so text added to it stays before the notice', () => {
    const element = document.createElement('p');
    const state = { status: '' };
    const line = new StatusLine(element, state, NOTICE);
    line.show('Matched.');
    line.show(`${state.status} More.`);
    expect(state.status).toBe('Matched. More.');
    expect(element.textContent).toBe(`Matched. More. ${NOTICE}`);
  });
});
