/** Typed handles on the elements that the page's modules read and write, found once at start. */
export interface PageElements {
  body: HTMLElement;
  brand: HTMLAnchorElement;
  navStage: HTMLButtonElement;
  navConnections: HTMLButtonElement;
  pageTitle: HTMLElement;
  fullscreen: HTMLButtonElement;
  lyricStrip: HTMLButtonElement;
  connections: HTMLElement;
  bridgeStatus: HTMLElement;
  refresh: HTMLButtonElement;
  room: HTMLElement;
  stage: HTMLElement;
  ambientLayers: [HTMLElement, HTMLElement];
  sourceLabel: HTMLElement;
  syncLabel: HTMLElement;
  lyricOffset: HTMLElement;
  offsetEarlier: HTMLButtonElement;
  offsetLater: HTMLButtonElement;
  lyricStack: HTMLElement;
  plainLyrics: HTMLElement;
  albumCover: HTMLElement;
  albumImage: HTMLImageElement;
  trackTitle: HTMLElement;
  trackArtist: HTMLElement;
  previous: HTMLButtonElement;
  toggle: HTMLButtonElement;
  next: HTMLButtonElement;
  elapsed: HTMLElement;
  progress: HTMLProgressElement;
  duration: HTMLElement;
  styleButtons: HTMLButtonElement[];
  motionMode: HTMLSelectElement;
  translationMode: HTMLSelectElement;
  status: HTMLElement;
  sources: HTMLSelectElement;
  accent: HTMLInputElement;
  pin: HTMLInputElement;
  motion: HTMLInputElement;
  lrc: HTMLInputElement;
  albumAmbience: HTMLInputElement;
  ambienceStrength: HTMLInputElement;
  ambienceValue: HTMLOutputElement;
  retryLyrics: HTMLButtonElement;
  matchLabel: HTMLElement;
  lyricMatches: HTMLSelectElement;
  localLyrics: HTMLInputElement;
  expandedProvider: HTMLInputElement;
  additionalCatalogs: HTMLInputElement;
  libraryStats: HTMLElement;
  clearLibrary: HTMLButtonElement;
}

function required<T extends Element>(root: ParentNode, selector: string, type: abstract new () => T): T {
  const found = root.querySelector(selector);
  if (!(found instanceof type)) throw new Error(`The page has no ${selector}`);
  return found;
}

/** Finds every element the modules use; throws when the markup lacks one, which is a build fault. */
export function findPageElements(document: Document): PageElements {
  const view = document.defaultView;
  if (view === null) throw new Error('The document has no window');
  const { HTMLElement: Element, HTMLButtonElement: Button, HTMLInputElement: Input } = view;
  const find = <T extends Element>(selector: string, type: abstract new () => T): T =>
    required(document, selector, type);
  const layers = [...document.querySelectorAll<HTMLElement>('#stage > .album-ambient')];
  const [first, second] = layers;
  if (first === undefined || second === undefined) throw new Error('The page has no .album-ambient layers');
  return {
    body: document.body,
    brand: find('a.brand', view.HTMLAnchorElement),
    navStage: find('#nav-stage', Button),
    navConnections: find('#nav-connections', Button),
    pageTitle: find('#page-title', Element),
    fullscreen: find('#fullscreen', Button),
    lyricStrip: find('#lyric-strip', Button),
    connections: find('#connections', Element),
    bridgeStatus: find('#bridge-status', Element),
    refresh: find('#refresh', Button),
    room: find('#room', Element),
    stage: find('#stage', Element),
    ambientLayers: [first, second],
    sourceLabel: find('#source-label', Element),
    syncLabel: find('#sync-label', Element),
    lyricOffset: find('#lyric-offset', Element),
    offsetEarlier: find('#offset-earlier', Button),
    offsetLater: find('#offset-later', Button),
    lyricStack: find('#lyric-stack', Element),
    plainLyrics: find('#plain-lyrics', Element),
    albumCover: find('#album-cover', Element),
    albumImage: find('#album-cover img', view.HTMLImageElement),
    trackTitle: find('#track-title', Element),
    trackArtist: find('#track-artist', Element),
    previous: find('#previous', Button),
    toggle: find('#toggle', Button),
    next: find('#next', Button),
    elapsed: find('#elapsed', Element),
    progress: find('#progress', view.HTMLProgressElement),
    duration: find('#duration', Element),
    styleButtons: [...document.querySelectorAll<HTMLButtonElement>('.styles button[data-style]')],
    motionMode: find('#motion-mode', view.HTMLSelectElement),
    translationMode: find('#translation-mode', view.HTMLSelectElement),
    status: find('#status', Element),
    sources: find('#sources', view.HTMLSelectElement),
    accent: find('#accent', Input),
    pin: find('#pin', Input),
    motion: find('#motion', Input),
    lrc: find('#lrc', Input),
    albumAmbience: find('#album-ambience', Input),
    ambienceStrength: find('#ambience-strength', Input),
    ambienceValue: find('#ambience-value', view.HTMLOutputElement),
    retryLyrics: find('#retry-lyrics', Button),
    matchLabel: find('#match-label', Element),
    lyricMatches: find('#lyric-matches', view.HTMLSelectElement),
    localLyrics: find('#local-lyrics', Input),
    expandedProvider: find('#expanded-provider', Input),
    additionalCatalogs: find('#additional-catalogs', Input),
    libraryStats: find('#library-stats', Element),
    clearLibrary: find('#clear-library', Button),
  };
}
