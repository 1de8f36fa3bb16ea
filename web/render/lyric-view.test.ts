import { beforeEach, describe, expect, test } from 'vitest';
import type { LyricLine } from '../lyrics/model';
import { LyricView, REBUILD_INDEX } from './lyric-view';

function linesAt(...times: number[]): LyricLine[] {
  return times.map((time, i) => ({ time, text: `line ${i}` }));
}

const TEN = linesAt(0, 10, 20, 30, 40, 50, 60, 70, 80, 90);

let stack: HTMLElement;
let view: LyricView;

beforeEach(() => {
  document.body.innerHTML = '<div id="stage"><div id="lyric-stack"></div></div>';
  stack = document.querySelector<HTMLElement>('#lyric-stack')!;
  view = new LyricView(stack);
});

/** Each shown line as "text:state:row:distance". */
function shown(): string[] {
  return [...stack.children].map((child) => {
    const element = child as HTMLElement;
    const state = element.className.replace('lyric ', '');
    return `${element.textContent}:${state}:${element.style.getPropertyValue('--row')}:${element.style.getPropertyValue('--distance')}`;
  });
}

describe('the line window', () => {
  test.each([
    {
      name: 'before the first line: lines 0 to 2 upcoming, rows 1 to 3',
      position: -5,
      want: ['line 0:upcoming:1:1', 'line 1:upcoming:2:2', 'line 2:upcoming:3:3'],
    },
    {
      name: 'in the middle: two before, three after',
      position: 45,
      want: [
        'line 2:past:-2:2',
        'line 3:past:-1:1',
        'line 4:current:0:0',
        'line 5:upcoming:1:1',
        'line 6:upcoming:2:2',
        'line 7:upcoming:3:3',
      ],
    },
    {
      name: 'after the last line: it stays current, nothing upcoming',
      position: 500,
      want: ['line 7:past:-2:2', 'line 8:past:-1:1', 'line 9:current:0:0'],
    },
  ])('$name', ({ position, want }) => {
    view.frameStep(TEN, position, 'Song', false);
    expect(shown()).toEqual(want);
  });

  test('moving on by one line keeps the same elements and only changes classes and rows', () => {
    view.frameStep(TEN, 45, 'Song', false);
    const before = new Map([...stack.children].map((child) => [child.textContent, child]));
    view.frameStep(TEN, 55, 'Song', false);
    for (const child of stack.children) {
      const kept = before.get(child.textContent);
      if (kept !== undefined) expect(child).toBe(kept);
    }
    expect(shown()).toContain('line 5:current:0:0');
    expect(shown()).toContain('line 3:past:-2:2');
    // Three lines back is out of the pass's reach but still kept, with its old row.
    expect(shown()).toContain('line 2:past:-2:2');
    expect(shown()).toContain('line 8:upcoming:3:3');
  });

  test('a long seek removes every old element and builds the new window afresh', () => {
    view.frameStep(TEN, 5, 'Song', false);
    const old = new Set(stack.children);
    view.frameStep(TEN, 85, 'Song', false);
    for (const child of stack.children) expect(old.has(child)).toBe(false);
    expect(shown()[0]).toBe('line 6:past:-2:2');
  });

  test('the same lyrics as a new list object rebuild the whole window', () => {
    view.frameStep(TEN, 45, 'Song', false);
    const old = new Set(stack.children);
    view.renderedIndex = REBUILD_INDEX;
    view.frameStep([...TEN], 45, 'Song', false);
    expect(stack.children).toHaveLength(6);
    for (const child of stack.children) expect(old.has(child)).toBe(false);
  });

  test('a frame on the same line touches nothing', () => {
    view.frameStep(TEN, 45, 'Song', false);
    const before = stack.innerHTML;
    view.frameStep(TEN, 49, 'Song', false);
    expect(stack.innerHTML).toBe(before);
  });

  test.each([
    { title: 'Song', want: 'Song' },
    { title: '', want: 'A moment for the music' },
  ])('no lines show the placeholder "$want" in the current-line style', ({ title, want }) => {
    view.frameStep([], 10, title, false);
    expect(stack.children).toHaveLength(1);
    const placeholder = stack.children[0] as HTMLElement;
    expect(placeholder.className).toBe('lyric current');
    expect(placeholder.textContent).toBe(want);
    expect(placeholder.style.getPropertyValue('--row')).toBe('0');
    expect(placeholder.style.getPropertyValue('--distance')).toBe('');
  });

  test('reset empties the stack and forces a rebuild', () => {
    view.frameStep(TEN, 45, 'Song', false);
    view.reset();
    expect(stack.children).toHaveLength(0);
    expect(view.renderedIndex).toBe(REBUILD_INDEX);
  });

  test('blank lines still get an element', () => {
    view.frameStep([{ time: 0, text: '' }, { time: 5, text: 'after' }], 1, 'Song', false);
    expect(shown()).toEqual([':current:0:0', 'after:upcoming:1:1']);
  });
});

describe('line mode layout', () => {
  test('places neighbours at their measured heights around the anchor', () => {
    stack.style.rowGap = '10px';
    const heights: Record<string, number> = { 'line 3': 40, 'line 4': 100, 'line 5': 60, 'line 6': 20 };
    const original = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'offsetHeight');
    Object.defineProperty(HTMLElement.prototype, 'offsetHeight', {
      configurable: true,
      get(this: HTMLElement) {
        return heights[this.textContent ?? ''] ?? 30;
      },
    });
    try {
      view.frameStep(TEN, 45, 'Song', true);
    } finally {
      if (original) Object.defineProperty(HTMLElement.prototype, 'offsetHeight', original);
    }
    const offset = (text: string): string =>
      [...stack.children].find((child) => child.textContent === text)!.getAttribute('style')!.match(/--line-y:\s*([^;]+)/)![1]!;
    // line 4 is the anchor (100 high); line 3 (40) sits 50 + 20 + 10 above, line 2 (30) 20 + 15 + 10 above that.
    expect(offset('line 4')).toBe('0px');
    expect(offset('line 3')).toBe('-80px');
    expect(offset('line 2')).toBe('-125px');
    expect(offset('line 5')).toBe('90px');
    expect(offset('line 6')).toBe('140px');
    expect(offset('line 7')).toBe('175px');
  });

  test('is not measured in the free presentation', () => {
    view.frameStep(TEN, 45, 'Song', false);
    expect(stack.innerHTML).not.toContain('--line-y');
  });
});

describe('seeking by lyric', () => {
  test('a line element and anything inside it lead back to its line; the placeholder to none', () => {
    view.frameStep(TEN, 45, 'Song', false);
    const third = [...stack.children].find((child) => child.textContent === 'line 6') as HTMLElement;
    expect(view.lineAt(third)).toBe(TEN[6]);
    expect(third.tabIndex).toBe(0);
    const inner = document.createElement('span');
    third.append(inner);
    expect(view.lineAt(inner)).toBe(TEN[6]);
    expect(view.lineAt(stack)).toBeUndefined();
    view.frameStep([], 0, 'Song', false);
    expect(view.lineAt(stack.children[0] ?? null)).toBeUndefined();
  });
});

describe('a line’s translation and romanisation', () => {
  test('each stand under their line, romanisation first, and lines without them stay plain', () => {
    const lines: LyricLine[] = [
      { time: 0, text: '夜の道', romanisation: 'yoru no michi', translation: 'The night road' },
      { time: 10, text: 'second', translation: 'deuxième' },
      { time: 20, text: 'third' },
    ];
    view.frameStep(lines, 1, '', false);
    const rows = [...stack.children].map((child) => ({
      own: child.firstChild?.textContent,
      below: [...child.querySelectorAll('.lyric-sub')].map((sub) => sub.textContent),
      state: child.className,
    }));
    expect(rows).toEqual([
      { own: '夜の道', below: ['yoru no michi', 'The night road'], state: 'lyric current' },
      { own: 'second', below: ['deuxième'], state: 'lyric upcoming' },
      { own: 'third', below: [], state: 'lyric upcoming' },
    ]);
  });

  test('a new list of the same lines, as a changed setting gives, is shown at once', () => {
    const withTranslation: LyricLine[] = [{ time: 0, text: 'one', translation: 'un' }];
    view.frameStep(withTranslation, 1, '', false);
    expect(stack.querySelectorAll('.lyric-sub')).toHaveLength(1);
    view.frameStep([{ time: 0, text: 'one' }], 1, '', false);
    expect(stack.querySelectorAll('.lyric-sub')).toHaveLength(0);
    expect(stack.textContent).toBe('one');
  });
});
