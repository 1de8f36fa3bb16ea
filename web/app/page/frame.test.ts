import { beforeEach, describe, expect, test } from 'vitest';
import type { LyricLine } from '../../lyrics/model';
import { LyricView } from '../../render/lyric-view';
import { initialPageState, type PageState } from '../page-state';
import type { LyricStage } from '../seams';
import { PageFrame } from './frame';
import { buildPage } from './markup';
import { findPageElements, type PageElements } from './page-elements';

type RenderCall = Parameters<LyricStage['render']>;

let elements: PageElements;
let state: PageState;
let renders: RenderCall[];
let frame: PageFrame;

beforeEach(() => {
  document.body.innerHTML = '<div id="app"></div>';
  buildPage(document.querySelector<HTMLElement>('#app')!);
  elements = findPageElements(document);
  state = initialPageState(0);
  renders = [];
  const stage: LyricStage = { render: (...call) => void renders.push(call), clear: () => undefined, dispose: () => undefined };
  frame = new PageFrame({ state, elements, lyricView: new LyricView(elements.lyricStack), stage: () => stage });
});

const LINES: LyricLine[] = [
  { time: 10, text: 'first' },
  { time: 20, text: 'second' },
];

describe('a frame', () => {
  test('goes by the page state, whatever the controls and attributes say', () => {
    state.current = { id: 'vlc', title: 'Song', artist: 'Artist', album: '', playing: false, position: 0, duration: 200, rate: 1 };
    state.positionAnchor = 15;
    state.offset = 0.5;
    state.lyricLines = LINES;
    state.settings = { ...state.settings, style: 'visual', accent: '#102030', motionMode: 'calm' };
    state.reducedMotion = true;
    elements.stage.setAttribute('data-style', 'ship');
    elements.accent.value = '#ffffff';
    elements.motionMode.value = 'adaptive';
    elements.body.classList.remove('reduce-motion');

    frame.draw(1000);

    expect(renders).toHaveLength(1);
    const [lines, time, style, reducedMotion, colour, , adaptive] = renders[0]!;
    expect({ lines, time, style, reducedMotion, colour, adaptive }).toEqual({
      lines: LINES,
      time: 15.5,
      style: 'visual',
      reducedMotion: true,
      colour: '#102030',
      adaptive: false,
    });
    expect(elements.elapsed.textContent).toBe('0:15');
    expect(elements.stage.getAttribute('data-timing')).toBe('line');
  });

  test.each([
    { name: 'lines by line', lines: LINES, plain: '', mode: 'line', measured: true },
    { name: 'lines with words', lines: [{ time: 0, text: 'a', words: [{ time: 0, text: 'a' }] }], plain: '', mode: 'word', measured: false },
    { name: 'plain text only', lines: [], plain: 'la la', mode: 'plain', measured: false },
    { name: 'nothing', lines: [], plain: '  ', mode: 'empty', measured: false },
  ])('with $name sets the timing mode "$mode", and only line mode is laid out by the view', ({ lines, plain, mode, measured }) => {
    state.lyricLines = lines as LyricLine[];
    state.plainLyrics = plain;
    frame.draw(0);
    expect(elements.stage.getAttribute('data-timing')).toBe(mode);
    expect(elements.lyricStack.innerHTML.includes('--line-y')).toBe(measured);
  });
});

describe('the translation setting', () => {
  const TRANSLATED: LyricLine[] = [{ time: 10, text: 'first', translation: 'premier', romanisation: 'fāsuto' }];

  test.each([
    ['off', undefined, undefined],
    ['translation', 'premier', undefined],
    ['romanisation', undefined, 'fāsuto'],
    ['both', 'premier', 'fāsuto'],
  ] as const)('%s gives the renderers the lines with what it shows', (mode, translation, romanisation) => {
    state.current = { id: 'vlc', title: 'Song', artist: 'Artist', album: '', playing: false, position: 0, duration: 200, rate: 1 };
    state.followedId = 'vlc';
    state.positionAnchor = 12;
    state.lyricLines = TRANSLATED;
    state.settings = { ...state.settings, translationMode: mode };
    frame.draw(1000);
    const [lines] = renders.at(-1)!;
    expect(lines[0]?.translation).toBe(translation);
    expect(lines[0]?.romanisation).toBe(romanisation);
    expect(elements.lyricStack.querySelectorAll('.lyric-sub')).toHaveLength([translation, romanisation].filter(Boolean).length);
  });

  test('hands the same lines frame after frame until the setting or the lines change', () => {
    state.lyricLines = TRANSLATED;
    state.settings = { ...state.settings, translationMode: 'translation' };
    frame.draw(1000);
    frame.draw(1016);
    expect(renders[1]![0]).toBe(renders[0]![0]);
    state.settings = { ...state.settings, translationMode: 'off' };
    frame.draw(1032);
    expect(renders[2]![0]).not.toBe(renders[1]![0]);
  });
});
