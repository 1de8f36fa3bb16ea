import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from '../host-bridge';
import { STRIP_GEOMETRY_KEY } from './strip-geometry';
import { isStripKey, StripMode } from './strip-mode';
import { buildStrip, type StripElements } from './strip-view';

interface Call {
  command: string;
  args: Record<string, unknown> | undefined;
}

function fakeHost(answers: Record<string, unknown>): HostBridge & { calls: Call[] } {
  const calls: Call[] = [];
  return {
    calls,
    invoke: (command, args) => {
      calls.push({ command, args });
      const answer = answers[command];
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer ?? true);
    },
  };
}

let elements: StripElements;
let statuses: string[];

function strip(host: HostBridge | null): StripMode {
  const mode = new StripMode({
    body: document.body,
    elements,
    host,
    storage: window.localStorage,
    showStatus: (text) => statuses.push(text),
    failureText: (error) => (error instanceof Error ? error.message : String(error)),
    changed: () => undefined,
  });
  mode.install();
  return mode;
}

const place = { x: 480, y: 872, width: 960, height: 120 };

beforeEach(() => {
  window.localStorage.clear();
  document.body.className = '';
  document.body.removeAttribute('data-transparent');
  elements = buildStrip(document);
  document.body.replaceChildren(elements.root);
  statuses = [];
});

afterEach(() => vi.useRealTimers());

describe('the lyric strip as a mode of the window', () => {
  it('asks the host for the stored place, and shows see-through where the host can', async () => {
    window.localStorage.setItem(STRIP_GEOMETRY_KEY, JSON.stringify({ x: 10, y: 20, width: 700, height: 100 }));
    const host = fakeHost({ enter_strip: { ...place, transparent: true } });
    const mode = strip(host);
    await mode.enter();
    expect(host.calls).toEqual([{ command: 'enter_strip', args: { place: { x: 10, y: 20, width: 700, height: 100 } } }]);
    expect(mode.active).toBe(true);
    expect(document.body.classList.contains('strip')).toBe(true);
    expect(document.body.hasAttribute('data-transparent')).toBe(true);
    expect(elements.root.hidden).toBe(false);
    // The place the host chose is what opens next time, even if the app ends before a move.
    expect(JSON.parse(window.localStorage.getItem(STRIP_GEOMETRY_KEY) ?? 'null')).toEqual(place);
  });

  it('sends no place when the stored one is damaged, and paints its own background without a compositor', async () => {
    window.localStorage.setItem(STRIP_GEOMETRY_KEY, '{"x":"left"}');
    const host = fakeHost({ enter_strip: { ...place, transparent: false } });
    await strip(host).enter();
    expect(host.calls[0]).toEqual({ command: 'enter_strip', args: { place: null } });
    expect(document.body.hasAttribute('data-transparent')).toBe(false);
  });

  it.each([
    ['the button', () => elements.leave.click()],
    ['a double-click', () => elements.root.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }))],
    ['Escape', () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
  ])('leaves by %s, keeping the place it was moved to', async (_way, act) => {
    const moved = { x: 100, y: 50, width: 800, height: 110 };
    const host = fakeHost({ enter_strip: { ...place, transparent: false }, strip_place: moved });
    const mode = strip(host);
    await mode.enter();
    act();
    await vi.waitFor(() => expect(host.calls.map((call) => call.command)).toContain('leave_strip'));
    expect(host.calls.map((call) => call.command)).toEqual(['enter_strip', 'strip_place', 'leave_strip']);
    expect(mode.active).toBe(false);
    expect(document.body.classList.contains('strip')).toBe(false);
    expect(JSON.parse(window.localStorage.getItem(STRIP_GEOMETRY_KEY) ?? 'null')).toEqual(moved);
  });

  it('reads its place back while it shows, and stops when it leaves', async () => {
    vi.useFakeTimers();
    const host = fakeHost({ enter_strip: { ...place, transparent: false }, strip_place: place });
    const mode = strip(host);
    await mode.enter();
    await vi.advanceTimersByTimeAsync(4100);
    expect(host.calls.filter((call) => call.command === 'strip_place')).toHaveLength(2);
    await mode.leave();
    const reads = host.calls.length;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(host.calls).toHaveLength(reads);
  });

  it.each([
    ['the strip itself', () => elements.main, 'strip_move', undefined],
    ['its east edge', () => elements.root.querySelector<HTMLElement>('[data-edge="e"]'), 'strip_resize', { edge: 'e' }],
    ['its south-west corner', () => elements.root.querySelector<HTMLElement>('[data-edge="sw"]'), 'strip_resize', { edge: 'sw' }],
  ])('a press on %s hands the pointer to the window manager', async (_where, target, command, args) => {
    const host = fakeHost({ enter_strip: { ...place, transparent: false } });
    await strip(host).enter();
    target()?.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: 1 }));
    expect(host.calls.at(-1)).toEqual({ command, args });
  });

  it('a press with another button, or on the leave button, moves nothing', async () => {
    const host = fakeHost({ enter_strip: { ...place, transparent: false } });
    await strip(host).enter();
    elements.main.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 2, detail: 1 }));
    elements.leave.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: 1 }));
    expect(host.calls.map((call) => call.command)).toEqual(['enter_strip']);
  });

  it('stays a window and says why when the host refuses', async () => {
    const mode = strip(fakeHost({ enter_strip: new Error('Command enter_strip not found') }));
    await mode.enter();
    expect(mode.active).toBe(false);
    expect(document.body.classList.contains('strip')).toBe(false);
    expect(statuses).toEqual(['Command enter_strip not found']);
  });

  it('in a browser preview shows the strip inside the page', async () => {
    const mode = strip(null);
    await mode.toggle();
    expect(document.body.classList.contains('strip')).toBe(true);
    await mode.toggle();
    expect(document.body.classList.contains('strip')).toBe(false);
  });
});

describe('the strip’s key', () => {
  const key = (init: KeyboardEventInit, target: Element = document.body): boolean => {
    const event = new KeyboardEvent('keydown', init);
    Object.defineProperty(event, 'target', { value: target });
    return isStripKey(event);
  };

  it.each([
    [{ key: 'l' }, true],
    [{ key: 'L', shiftKey: true }, true],
    [{ key: 'l', ctrlKey: true }, false],
    [{ key: 'l', altKey: true }, false],
    [{ key: 'k' }, false],
  ])('%j toggles: %s', (init, expected) => {
    expect(key(init)).toBe(expected);
  });

  it('is a letter like any other while the user types', () => {
    expect(key({ key: 'l' }, document.createElement('input'))).toBe(false);
    expect(key({ key: 'l' }, document.createElement('select'))).toBe(false);
  });
});
