/**
 * Builds the page inside `#app`: every element, id, class, attribute,
 * accessible name and text the style sheet and the other modules rely on.
 */
import { buildStageDecorations } from '../look/decorations';
import { WAITING_FOR_MUSIC } from '../page-state';
import { DEFAULT_ACCENT, STRENGTH } from '../settings/setting-values';
import { DEFAULT_PLATFORM, platformTexts, type Platform } from './platform-words';

const SVG_NS = 'http://www.w3.org/2000/svg';
const BRAND_WAVE_PATH = 'M3 23C13 23 14 7 23 7S36 26 44 26 53 10 61 9';

type Attributes = Record<string, string>;
type Child = Node | string;

function element<K extends keyof HTMLElementTagNameMap>(
  document: Document,
  tag: K,
  attributes: Attributes = {},
  children: Child[] = [],
): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  made.append(...children);
  return made;
}

type Maker = <K extends keyof HTMLElementTagNameMap>(
  tag: K,
  attributes?: Attributes,
  children?: Child[],
) => HTMLElementTagNameMap[K];

function maker(document: Document): Maker {
  return (tag, attributes, children) => element(document, tag, attributes, children);
}

export function brandWave(document: Document): SVGSVGElement {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('class', 'brand-wave');
  svg.setAttribute('viewBox', '0 0 64 32');
  svg.setAttribute('aria-hidden', 'true');
  const path = document.createElementNS(SVG_NS, 'path');
  path.setAttribute('d', BRAND_WAVE_PATH);
  svg.append(path);
  return svg;
}

function sidebar(document: Document, platform: Platform): HTMLElement {
  const e = maker(document);
  return e('aside', {}, [
    e('a', { class: 'brand', href: '#', 'aria-label': 'Mirl home' }, [brandWave(document), e('span', {}, ['mirl'])]),
    e('div', { class: 'section-label' }, ['LISTEN']),
    e('nav', {}, [
      e('button', { id: 'nav-stage', type: 'button', class: 'nav active', 'aria-current': 'page' }, ['Listening room']),
      e('button', { id: 'nav-connections', type: 'button', class: 'nav' }, ['Settings']),
    ]),
    e('div', { class: 'sidebar-bottom' }, [platformTexts(platform).sidebar]),
  ]);
}

function labelled(document: Document, text: string, control: HTMLElement, attributes: Attributes = {}): HTMLLabelElement {
  return element(document, 'label', attributes, [element(document, 'span', {}, [text]), control]);
}

function settingsControls(document: Document): HTMLElement {
  const e = maker(document);
  const sources = e('select', { id: 'sources', 'aria-label': 'Music source' }, [
    e('option', { value: 'auto' }, ['Automatic detection']),
  ]);
  const checkbox = (id: string): HTMLInputElement => e('input', { id, type: 'checkbox' });
  const importInput = e('input', {
    id: 'lrc',
    type: 'file',
    accept: '.lrc,.txt,.yaml,.yml,.ttml',
    class: 'visually-hidden',
  });
  const strength = labelled(
    document,
    'Ambience strength',
    e('input', {
      id: 'ambience-strength',
      type: 'range',
      min: String(STRENGTH.min),
      max: String(STRENGTH.max),
      value: String(STRENGTH.initial),
      'aria-label': 'Album ambience strength',
    }),
    { class: 'strength' },
  );
  strength.append(e('output', { id: 'ambience-value', for: 'ambience-strength' }, [`${STRENGTH.initial}%`]));
  const ambienceLabel = labelled(document, 'Album ambience', checkbox('album-ambience'), { class: 'pin' });
  ambienceLabel.append(e('small', { class: 'tag' }, ['Experimental']));
  return e('footer', {}, [
    labelled(document, 'Player', sources),
    labelled(document, 'Accent', e('input', { id: 'accent', type: 'color', value: DEFAULT_ACCENT, 'aria-label': 'Accent color' })),
    labelled(document, 'Always on top', checkbox('pin'), { class: 'pin' }),
    labelled(document, 'Reduce motion', checkbox('motion'), { class: 'pin' }),
    labelled(document, 'Import lyrics', importInput, { class: 'import' }),
    ambienceLabel,
    strength,
  ]);
}

function lyricTools(document: Document): HTMLElement {
  const e = maker(document);
  const matchLabel = labelled(
    document,
    'Recording',
    e('select', { id: 'lyric-matches', 'aria-label': 'Choose lyric recording' }),
    { id: 'match-label' },
  );
  matchLabel.hidden = true;
  return e('div', { class: 'lyric-tools' }, [
    e('button', { id: 'retry-lyrics', type: 'button', class: 'outline' }, ['Retry lyrics']),
    matchLabel,
    labelled(document, 'Lyrics from local files', e('input', { id: 'local-lyrics', type: 'checkbox' }), {
      class: 'pin',
    }),
    labelled(
      document,
      'Translation',
      e('select', { id: 'translation-mode' }, [
        e('option', { value: 'off' }, ['Off']),
        e('option', { value: 'translation' }, ['Translation']),
        e('option', { value: 'romanisation' }, ['Romanisation']),
        e('option', { value: 'both' }, ['Both']),
      ]),
    ),
    labelled(document, 'Expanded word source (LiriQo)', e('input', { id: 'expanded-provider', type: 'checkbox' })),
    labelled(document, 'Additional word catalogs', e('input', { id: 'additional-catalogs', type: 'checkbox' }), {
      class: 'pin',
    }),
  ]);
}

/** "Lyric library": its size, filled in once the library answers, and the button that empties it. */
function libraryRow(document: Document): HTMLElement {
  const e = maker(document);
  return e('div', { class: 'library-row', role: 'group', 'aria-labelledby': 'library-title' }, [
    e('span', { id: 'library-title' }, ['Lyric library']),
    e('span', { id: 'library-stats', 'aria-live': 'polite' }),
    e('button', { id: 'clear-library', type: 'button', class: 'outline' }, ['Clear library']),
  ]);
}

function settingsPage(document: Document): HTMLElement {
  const e = maker(document);
  const section = e('section', { id: 'connections', class: 'connections' }, [
    e('h2', {}, ['Your music, your space.']),
    e('p', {}, [
      'Automatic detection follows the player that starts playing. Choose a player below to keep a specific connection.',
    ]),
    e('p', { id: 'bridge-status' }),
    e('button', { id: 'refresh', type: 'button', class: 'outline' }, ['Refresh players']),
    settingsControls(document),
    lyricTools(document),
    libraryRow(document),
    e('p', { class: 'provider-note' }, [
      'When existing sources return no word timing, additional catalogs send title, artist, album and duration to lrcmux, then Better Lyrics if needed. Community services; coverage varies.',
    ]),
    e('p', { class: 'provider-note' }, [
      'Expanded search is on by default and sends the selected song\u2019s title, artist and duration to LiriQo to search additional sources. Turn it off above at any time. Community service; availability can vary.',
    ]),
  ]);
  section.hidden = true;
  return section;
}

/** The per-track timing offset: its read-out (hidden at 0) and the two nudges that "[" and "]" also do. */
function timingTools(document: Document): HTMLElement {
  const e = maker(document);
  const readout = e('span', { id: 'lyric-offset', 'aria-live': 'polite' });
  readout.hidden = true;
  return e('span', { class: 'timing-tools', role: 'group', 'aria-label': 'Lyric timing' }, [
    e('button', { id: 'offset-earlier', type: 'button', class: 'nudge', 'aria-label': 'Shift lyrics back 0.1 s', title: 'Shift lyrics back 0.1 s ([)' }, ['\u2212']),
    readout,
    e('button', { id: 'offset-later', type: 'button', class: 'nudge', 'aria-label': 'Shift lyrics ahead 0.1 s', title: 'Shift lyrics ahead 0.1 s (])' }, ['+']),
  ]);
}

function stage(document: Document): HTMLElement {
  const e = maker(document);
  const notice = e('div', { class: 'word-unavailable', role: 'status' }, [
    'No word timings returned by the enabled sources.',
    e('small', {}, ['Enable the expanded source below, retry, or import timed lyrics.']),
  ]);
  return e('div', { id: 'stage', class: 'stage' }, [
    e('div', { class: 'album-ambient' }),
    e('div', { class: 'album-ambient' }),
    ...buildStageDecorations(document),
    e('div', { class: 'stage-top' }, [
      e('span', { class: 'pill' }, [e('span', { class: 'online-dot' }), e('span', { id: 'source-label' }, ['AUTO DETECT'])]),
      e('div', { class: 'stage-indicators' }, [
        timingTools(document),
        e('button', { id: 'lyric-strip', type: 'button', class: 'strip-toggle', title: 'Lyric strip: the sung line over your desktop (L)' }, [
          'Lyric strip',
        ]),
        e('span', { id: 'sync-label' }, [WAITING_FOR_MUSIC]),
      ]),
    ]),
    e('div', { id: 'lyric-stack', class: 'lyric-stack', 'aria-live': 'off' }),
    e('div', {
      id: 'plain-lyrics',
      class: 'plain-lyrics',
      tabindex: '0',
      'aria-label': 'Lyrics without timestamps, scroll to read',
    }),
    notice,
  ]);
}

function playerBar(document: Document): HTMLElement {
  const e = maker(document);
  const image = e('img', { alt: 'Current track artwork', decoding: 'async' });
  image.hidden = true;
  const button = (id: string, glyph: string, name: string, extra: Attributes = {}): HTMLButtonElement =>
    e('button', { id, type: 'button', 'aria-label': name, ...extra }, [glyph]);
  return e('div', { class: 'player' }, [
    e('div', { id: 'album-cover', class: 'album-cover' }, [brandWave(document), image]),
    e('div', { class: 'track' }, [e('strong', { id: 'track-title' }), e('span', { id: 'track-artist' })]),
    e('div', { class: 'transport' }, [
      button('previous', '\u23ee', 'Previous track'),
      button('toggle', '\u25b6', 'Play or pause', { class: 'play' }),
      button('next', '\u23ed', 'Next track'),
    ]),
    e('div', { class: 'timeline' }, [
      e('span', { id: 'elapsed' }, ['0:00']),
      e('progress', { id: 'progress', value: '0', max: '1', 'aria-label': 'Track progress' }),
      e('span', { id: 'duration' }, ['0:00']),
    ]),
  ]);
}

const STYLE_PRESETS: readonly [string, string][] = [
  ['ship', 'Ship'],
  ['lens', 'Fisheye'],
  ['lens-visual', 'Fisheye Visual'],
  ['visual', 'Visual'],
];

function displayControls(document: Document): HTMLElement {
  const e = maker(document);
  return e('div', { class: 'display-controls' }, [
    e('span', { class: 'display-word' }, ['Display']),
    e(
      'div',
      { class: 'styles', role: 'group', 'aria-label': 'Display style' },
      STYLE_PRESETS.map(([value, label]) =>
        e('button', { type: 'button', 'data-style': value, 'aria-pressed': 'false' }, [label]),
      ),
    ),
    labelled(
      document,
      'Motion',
      e('select', { id: 'motion-mode' }, [
        e('option', { value: 'adaptive' }, ['Adaptive']),
        e('option', { value: 'calm' }, ['Calm']),
      ]),
      { class: 'motion' },
    ),
  ]);
}

/** Fills `app` with the whole page; run once at start. */
/** `platform`: the one the host runs on, which the sidebar names. */
export function buildPage(app: HTMLElement, platform: Platform = DEFAULT_PLATFORM): void {
  const document = app.ownerDocument;
  const e = maker(document);
  const main = e('main', {}, [
    e('header', {}, [
      e('h1', { id: 'page-title' }, ['Listening room']),
      e(
        'button',
        { id: 'fullscreen', type: 'button', class: 'outline', title: 'Enter fullscreen. Press Escape to return.' },
        ['Fullscreen'],
      ),
    ]),
    settingsPage(document),
    e('section', { id: 'room' }, [stage(document), playerBar(document), displayControls(document)]),
    e('p', { id: 'status', role: 'status' }),
  ]);
  app.replaceChildren(sidebar(document, platform), main);
}
