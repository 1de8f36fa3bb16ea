import { beforeEach, describe, expect, it } from 'vitest';

import { buildPage } from '../page/markup';
import { findPageElements, type PageElements } from '../page/page-elements';
import { initialPageState, type PageState } from '../page-state';
import type { ArtworkController, Settings, ShellContext } from '../seams';
import { createSettings, type MatchMedia } from './settings';
import { ambienceStrengthOf, startStylePreset } from './setting-values';

/** Local storage of one profile, kept across "restarts" of the page. */
class MemoryStorage implements Storage {
  private readonly values = new Map<string, string>();
  constructor(initial: Record<string, string> = {}) {
    for (const [key, value] of Object.entries(initial)) this.values.set(key, value);
  }
  get length(): number {
    return this.values.size;
  }
  clear(): void {
    this.values.clear();
  }
  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }
  key(index: number): string | null {
    return [...this.values.keys()][index] ?? null;
  }
  removeItem(key: string): void {
    this.values.delete(key);
  }
  setItem(key: string, value: string): void {
    this.values.set(key, String(value));
  }
  all(): Record<string, string> {
    return Object.fromEntries(this.values);
  }
}

/** The system's reduced-motion preference, switchable by the test. */
class FakePreference extends EventTarget {
  listeners = 0;
  constructor(public matches: boolean) {
    super();
  }
  override addEventListener(...args: Parameters<EventTarget['addEventListener']>): void {
    this.listeners += 1;
    super.addEventListener(...args);
  }
  override removeEventListener(...args: Parameters<EventTarget['removeEventListener']>): void {
    this.listeners -= 1;
    super.removeEventListener(...args);
  }
  change(matches: boolean): void {
    this.matches = matches;
    this.dispatchEvent(new Event('change'));
  }
}

class FakeArtwork implements ArtworkController {
  configured: Array<[boolean, number]> = [];
  track(): void {}
  configure(ambienceOn: boolean, strength: number): void {
    this.configured.push([ambienceOn, strength]);
  }
  dispose(): void {}
}

interface Page {
  state: PageState;
  elements: PageElements;
  settings: Settings;
  artwork: FakeArtwork;
  preference: FakePreference;
}

/** A fresh page that runs the settings' part of start-up in the shell's order. */
function startPage(storage: Storage, systemAsks = false): Page {
  document.documentElement.removeAttribute('style');
  document.body.className = '';
  document.body.innerHTML = '<div id="app"></div>';
  buildPage(document.querySelector<HTMLElement>('#app')!);
  const elements = findPageElements(document);
  const preference = new FakePreference(systemAsks);
  const queries: string[] = [];
  const matchMedia: MatchMedia = (query) => {
    queries.push(query);
    return preference as unknown as MediaQueryList;
  };
  const context: ShellContext = {
    state: initialPageState(0),
    elements,
    host: null,
    showStatus: () => undefined,
    refreshTrackDisplay: () => undefined,
    invalidateLineWindow: () => undefined,
    resetRenderers: () => undefined,
    markLoading: () => undefined,
    reducedMotion: () => settings.reducedMotion(),
    lookUpAgain: () => undefined,
  };
  const settings = createSettings(context, storage, matchMedia);
  const artwork = new FakeArtwork();
  settings.readControlSettings();
  context.state.playerMode = settings.storedPlayerMode();
  settings.startReducedMotion();
  settings.readAmbience(artwork);
  settings.installHandlers(artwork);
  settings.applyStyleAndAccent();
  settings.applyReducedMotion();
  expect(queries).toEqual(['(prefers-reduced-motion: reduce)']);
  return { state: context.state, elements, settings, artwork, preference };
}

/** Everything a user can see of the settings, and what the other modules read. */
function outcome({ elements, settings, artwork }: Page, playerMode: string) {
  const selected = elements.styleButtons.filter((button) => button.classList.contains('selected'));
  return {
    additionalCatalogs: elements.additionalCatalogs.checked,
    expandedProvider: elements.expandedProvider.checked,
    localLyrics: elements.localLyrics.checked,
    motionMode: elements.motionMode.value,
    playerMode,
    albumAmbience: elements.albumAmbience.checked,
    strength: elements.ambienceStrength.value,
    strengthDisabled: elements.ambienceStrength.disabled,
    readOut: elements.ambienceValue.textContent,
    configured: artwork.configured.at(-1),
    style: elements.stage.getAttribute('data-style'),
    selected: selected.map((button) => button.dataset['style']),
    pressed: elements.styleButtons.filter((button) => button.getAttribute('aria-pressed') === 'true').length,
    accentProperty: document.documentElement.style.getPropertyValue('--accent'),
    accentInput: elements.accent.value,
    reduceMotionClass: elements.body.classList.contains('reduce-motion'),
    motionBox: elements.motion.checked,
    reducedMotion: settings.reducedMotion(),
  };
}

const defaults = {
  additionalCatalogs: true,
  expandedProvider: true,
  localLyrics: true,
  motionMode: 'adaptive',
  playerMode: 'auto',
  albumAmbience: false,
  strength: '35',
  strengthDisabled: true,
  readOut: '35%',
  configured: [false, 0.35],
  style: 'lens-visual',
  selected: ['lens-visual'],
  pressed: 1,
  accentProperty: '',
  accentInput: '#a5cee8',
  reduceMotionClass: false,
  motionBox: false,
  reducedMotion: false,
};

const migrated = { 'mirl-fisheye-default': 'true' };

const startCases: Array<{
  name: string;
  stored: Record<string, string>;
  systemAsks?: boolean;
  shows: Partial<typeof defaults>;
  storedAfter?: Record<string, string>;
}> = [
  {
    name: 'a fresh profile',
    stored: {},
    shows: {},
    storedAfter: { 'mirl-style': 'lens-visual', 'mirl-fisheye-default': 'true' },
  },
  {
    name: 'the first start of an older profile ignores its stored preset',
    stored: { 'mirl-style': 'ship' },
    shows: {},
    storedAfter: { 'mirl-style': 'lens-visual', 'mirl-fisheye-default': 'true' },
  },
  {
    name: 'a later start keeps the stored preset',
    stored: { ...migrated, 'mirl-style': 'ship' },
    shows: { style: 'ship', selected: ['ship'] },
  },
  {
    name: 'the stored preset "visual"',
    stored: { ...migrated, 'mirl-style': 'visual' },
    shows: { style: 'visual', selected: ['visual'] },
  },
  {
    name: 'an unknown preset',
    stored: { ...migrated, 'mirl-style': 'disco' },
    shows: {},
    storedAfter: { ...migrated, 'mirl-style': 'lens-visual' },
  },
  { name: 'a preset in capitals is unknown', stored: { ...migrated, 'mirl-style': 'SHIP' }, shows: {} },
  {
    name: 'an accent in lower case',
    stored: { 'mirl-accent': '#ff8800' },
    shows: { accentProperty: '#ff8800', accentInput: '#ff8800' },
  },
  {
    name: 'an accent in upper case',
    stored: { 'mirl-accent': '#FF88AA' },
    shows: { accentProperty: '#FF88AA', accentInput: '#ff88aa' },
  },
  { name: 'an accent without "#"', stored: { 'mirl-accent': 'ff8800' }, shows: {} },
  { name: 'an accent in short form', stored: { 'mirl-accent': '#f80' }, shows: {} },
  { name: 'an accent as a name', stored: { 'mirl-accent': 'red' }, shows: {} },
  { name: 'an accent with an alpha channel', stored: { 'mirl-accent': '#ff8800aa' }, shows: {} },
  {
    name: 'the ambience on with a strength of 80',
    stored: { 'mirl-album-ambience': 'true', 'mirl-ambience-strength': '80' },
    shows: { albumAmbience: true, strength: '60', strengthDisabled: false, readOut: '60%', configured: [true, 0.6] },
  },
  {
    name: 'a strength of 5',
    stored: { 'mirl-ambience-strength': '5' },
    shows: { strength: '10', readOut: '10%', configured: [false, 0.1] },
  },
  { name: 'a strength of "abc"', stored: { 'mirl-ambience-strength': 'abc' }, shows: {} },
  {
    name: 'an empty strength reads as 0',
    stored: { 'mirl-ambience-strength': '' },
    shows: { strength: '10', readOut: '10%', configured: [false, 0.1] },
  },
  {
    name: 'a strength inside the range',
    stored: { 'mirl-ambience-strength': '48' },
    shows: { strength: '48', readOut: '48%', configured: [false, 0.48] },
  },
  { name: 'the ambience stored as "yes"', stored: { 'mirl-album-ambience': 'yes' }, shows: {} },
  { name: 'motion mode "calm"', stored: { 'mirl-motion-mode': 'calm' }, shows: { motionMode: 'calm' } },
  { name: 'an unknown motion mode', stored: { 'mirl-motion-mode': 'frantic' }, shows: {} },
  { name: 'motion mode "Calm" in capitals', stored: { 'mirl-motion-mode': 'Calm' }, shows: {} },
  {
    name: 'both source switches off',
    stored: { 'mirl-additional-catalogs': 'false', 'mirl-expanded-provider': 'false' },
    shows: { additionalCatalogs: false, expandedProvider: false },
  },
  { name: 'local lyrics switched off', stored: { 'mirl-local-lyrics': 'false' }, shows: { localLyrics: false } },
  { name: 'local lyrics with an unknown value stay on', stored: { 'mirl-local-lyrics': '0' }, shows: {} },
  {
    name: 'source switches with unknown values stay on',
    stored: { 'mirl-additional-catalogs': 'no', 'mirl-expanded-provider': '' },
    shows: {},
  },
  { name: 'a chosen player', stored: { 'mirl-player-mode': 'spotify' }, shows: { playerMode: 'spotify' } },
  { name: 'an empty player mode', stored: { 'mirl-player-mode': '' }, shows: {} },
  {
    name: 'reduced motion stored on',
    stored: { 'mirl-reduced-motion': 'true' },
    shows: { reduceMotionClass: true, motionBox: true, reducedMotion: true },
  },
  { name: 'reduced motion stored as "1"', stored: { 'mirl-reduced-motion': '1' }, shows: {} },
  {
    name: 'the system asks for reduced motion',
    stored: { 'mirl-reduced-motion': 'false' },
    systemAsks: true,
    shows: { reduceMotionClass: true, motionBox: true, reducedMotion: true },
  },
];

describe('reading the settings at start', () => {
  it.each(startCases)('$name', ({ stored, systemAsks, shows, storedAfter }) => {
    const storage = new MemoryStorage(stored);
    const page = startPage(storage, systemAsks);
    expect(outcome(page, page.settings.storedPlayerMode())).toEqual({ ...defaults, ...shows });
    // Nothing is rewritten but the start-up preset and the migration flag.
    const style = page.elements.stage.getAttribute('data-style')!;
    expect(storage.all()).toEqual(storedAfter ?? { ...stored, 'mirl-style': style, 'mirl-fisheye-default': 'true' });
  });
});

describe('the settings in force', () => {
  it('are what the controls hold: read from storage at start, then written by each control', () => {
    const stored = new MemoryStorage({
        ...migrated,
        'mirl-style': 'ship',
        'mirl-accent': '#FF88AA',
        'mirl-motion-mode': 'calm',
        'mirl-album-ambience': 'true',
        'mirl-ambience-strength': '48',
        'mirl-expanded-provider': 'false',
        'mirl-additional-catalogs': 'false',
        'mirl-local-lyrics': 'false',
        'mirl-translation': 'both',
        'mirl-reduced-motion': 'true',
    });
    const page = startPage(stored);
    expect(page.state.settings).toEqual({
      style: 'ship',
      accent: '#ff88aa',
      motionMode: 'calm',
      albumAmbience: true,
      ambienceStrength: 48,
      expandedProvider: false,
      additionalCatalogs: false,
      localLyrics: false,
      translationMode: 'both',
    });
    expect(page.state.reducedMotion).toBe(true);

    const { elements } = page;
    elements.styleButtons.find((button) => button.dataset['style'] === 'visual')!.click();
    const change = (input: HTMLInputElement | HTMLSelectElement, value: string | boolean, type = 'change'): void => {
      if (typeof value === 'boolean' && input instanceof HTMLInputElement) input.checked = value;
      else input.value = String(value);
      input.dispatchEvent(new Event(type));
    };
    change(elements.accent, '#112233', 'input');
    change(elements.motionMode, 'adaptive');
    change(elements.albumAmbience, false);
    change(elements.ambienceStrength, '20');
    change(elements.expandedProvider, true);
    change(elements.additionalCatalogs, true);
    change(elements.localLyrics, true);
    change(elements.translationMode, 'off');
    change(elements.motion, false);
    expect(page.state.settings).toEqual({
      style: 'visual',
      accent: '#112233',
      motionMode: 'adaptive',
      albumAmbience: false,
      ambienceStrength: 20,
      expandedProvider: true,
      additionalCatalogs: true,
      localLyrics: true,
      translationMode: 'off',
    });
    expect(page.state.reducedMotion).toBe(false);
    expect(stored.getItem('mirl-translation')).toBe('off');
  });

  it('follow the system preference for reduced motion as it changes', () => {
    const page = startPage(new MemoryStorage(), false);
    page.preference.change(true);
    expect(page.state.reducedMotion).toBe(true);
    page.preference.change(false);
    expect(page.state.reducedMotion).toBe(false);
  });
});

describe('writing the settings', () => {
  let storage: MemoryStorage;
  let page: Page;

  beforeEach(() => {
    storage = new MemoryStorage();
    page = startPage(storage);
  });

  it('stores the accent on every input event, while the picker is dragged', () => {
    const { accent } = page.elements;
    for (const colour of ['#102030', '#405060']) {
      accent.value = colour;
      accent.dispatchEvent(new Event('input'));
      expect(storage.getItem('mirl-accent')).toBe(colour);
      expect(document.documentElement.style.getPropertyValue('--accent')).toBe(colour);
    }
  });

  it('stores the strength when the slider is released, not while it is dragged', () => {
    const { albumAmbience, ambienceStrength, ambienceValue } = page.elements;
    albumAmbience.checked = true;
    albumAmbience.dispatchEvent(new Event('change'));
    expect(storage.getItem('mirl-album-ambience')).toBe('true');
    expect(ambienceStrength.disabled).toBe(false);
    expect(page.artwork.configured.at(-1)).toEqual([true, 0.35]);

    ambienceStrength.value = '52';
    ambienceStrength.dispatchEvent(new Event('input'));
    expect(storage.getItem('mirl-ambience-strength')).toBeNull();
    ambienceStrength.dispatchEvent(new Event('change'));
    expect(storage.getItem('mirl-ambience-strength')).toBe('52');
    expect(ambienceValue.textContent).toBe('52%');
    expect(page.artwork.configured.at(-1)).toEqual([true, 0.52]);

    albumAmbience.checked = false;
    albumAmbience.dispatchEvent(new Event('change'));
    expect(storage.getItem('mirl-album-ambience')).toBe('false');
    expect(ambienceStrength.disabled).toBe(true);
    expect(page.artwork.configured.at(-1)).toEqual([false, 0.52]);
  });

  it('stores a clicked style preset, and a later start keeps it', () => {
    const ship = page.elements.styleButtons.find((button) => button.dataset['style'] === 'ship')!;
    ship.click();
    expect(storage.getItem('mirl-style')).toBe('ship');
    expect(page.elements.stage.getAttribute('data-style')).toBe('ship');
    const again = startPage(storage);
    expect(outcome(again, 'auto')).toMatchObject({ style: 'ship', selected: ['ship'], pressed: 1 });
  });

  it('stores the motion mode, reduced motion and the player mode, and a later start shows them', () => {
    const { motionMode, motion } = page.elements;
    motionMode.value = 'calm';
    motionMode.dispatchEvent(new Event('change'));
    motion.checked = true;
    motion.dispatchEvent(new Event('change'));
    expect(page.settings.reducedMotion()).toBe(true);
    expect(page.elements.body.classList.contains('reduce-motion')).toBe(true);
    page.settings.storePlayerMode('vlc');
    expect(storage.all()).toMatchObject({
      'mirl-motion-mode': 'calm',
      'mirl-reduced-motion': 'true',
      'mirl-player-mode': 'vlc',
    });
    const again = startPage(storage);
    expect(outcome(again, again.settings.storedPlayerMode())).toMatchObject({
      motionMode: 'calm',
      motionBox: true,
      reducedMotion: true,
      playerMode: 'vlc',
    });
  });

  it('unticking reduced motion switches it off', () => {
    const { motion, body } = page.elements;
    motion.checked = true;
    motion.dispatchEvent(new Event('change'));
    motion.checked = false;
    motion.dispatchEvent(new Event('change'));
    expect(storage.getItem('mirl-reduced-motion')).toBe('false');
    expect([motion.checked, body.classList.contains('reduce-motion'), page.settings.reducedMotion()]).toEqual([
      false,
      false,
      false,
    ]);
  });
});

describe('the system asking for reduced motion', () => {
  it('keeps "Reduce motion" ticked when it is unticked, though "false" is stored', () => {
    const storage = new MemoryStorage({ 'mirl-reduced-motion': 'true' });
    const page = startPage(storage, true);
    const { motion, body } = page.elements;
    motion.checked = false;
    motion.dispatchEvent(new Event('change'));
    expect(storage.getItem('mirl-reduced-motion')).toBe('false');
    expect([motion.checked, body.classList.contains('reduce-motion'), page.settings.reducedMotion()]).toEqual([
      true,
      true,
      true,
    ]);
    // When the system stops asking, the stored "false" holds.
    page.preference.change(false);
    expect([motion.checked, body.classList.contains('reduce-motion'), page.settings.reducedMotion()]).toEqual([
      false,
      false,
      false,
    ]);
  });

  it('follows a change of the preference while the page runs, until disposed', () => {
    const page = startPage(new MemoryStorage());
    page.preference.change(true);
    expect(page.settings.reducedMotion()).toBe(true);
    expect(page.elements.motion.checked).toBe(true);
    page.settings.dispose();
    expect(page.preference.listeners).toBe(0);
  });

  it('counts as not asking where media queries are missing', () => {
    document.body.innerHTML = '<div id="app"></div>';
    buildPage(document.querySelector<HTMLElement>('#app')!);
    const elements = findPageElements(document);
    const settings = createSettings({ elements, state: initialPageState(0) } as ShellContext, new MemoryStorage(), null);
    settings.startReducedMotion();
    settings.applyReducedMotion();
    expect(settings.reducedMotion()).toBe(false);
  });
});

describe('setting values read alone', () => {
  it.each([
    [null, 35],
    ['35', 35],
    [' 42 ', 42],
    ['60.5', 60],
    ['-20', 10],
    ['Infinity', 35],
    ['1e1', 10],
    ['12px', 35],
  ])('strength %j reads as %d', (stored, value) => {
    expect(ambienceStrengthOf(stored)).toBe(value);
  });

  it.each([
    [null, null, 'lens-visual'],
    ['lens', null, 'lens-visual'],
    ['lens', 'false', 'lens-visual'],
    ['lens', 'true', 'lens'],
    [null, 'true', 'lens-visual'],
  ])('preset %j with migration flag %j starts as %s', (style, flag, preset) => {
    expect(startStylePreset(style, flag)).toBe(preset);
  });
});
