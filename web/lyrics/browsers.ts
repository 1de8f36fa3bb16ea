/**
 * The web browsers, as media players name them on the session bus and
 * elsewhere. A browser reports the media of whichever tab plays, under the
 * page's own title, so its names are not a recording's names.
 */

export interface KnownBrowser {
  /** A word of a player's id that names this browser, in lower case. */
  readonly marker: string;
  /** How the page names it. */
  readonly name: string;
}

export const BROWSERS: readonly KnownBrowser[] = [
  { marker: 'chromium', name: 'Chromium' },
  { marker: 'chrome', name: 'Google Chrome' },
  { marker: 'firefox', name: 'Firefox' },
  { marker: 'librewolf', name: 'LibreWolf' },
  { marker: 'brave', name: 'Brave' },
  { marker: 'vivaldi', name: 'Vivaldi' },
  { marker: 'opera', name: 'Opera' },
  { marker: 'epiphany', name: 'GNOME Web' },
  { marker: 'falkon', name: 'Falkon' },
  { marker: 'midori', name: 'Midori' },
  { marker: 'msedge', name: 'Microsoft Edge' },
  { marker: 'edge', name: 'Microsoft Edge' },
  // KDE's bridge that speaks for the tabs of any browser with its extension.
  { marker: 'plasma-browser-integration', name: 'Plasma Browser Integration' },
];

/**
 * The words of an id: its part before the first dot ("chromium" of
 * "chromium.instance10035") and every run of letters and digits, so that
 * "org.gnome.Epiphany", "google-chrome" and "Brave-Browser" name theirs too.
 */
function idWords(id: string): Set<string> {
  const lower = id.toLowerCase();
  const dot = lower.indexOf('.');
  return new Set([dot < 0 ? lower : lower.slice(0, dot), ...lower.split(/[^a-z0-9]+/)]);
}

/** The browser a session id names, if it names one. */
export function browserOf(sessionId: string): KnownBrowser | undefined {
  const words = idWords(sessionId);
  return BROWSERS.find((browser) => words.has(browser.marker));
}

/** Browsers report many tabs' media; their names are too unreliable for an exact lookup. */
export function isBrowserSession(sessionId: string): boolean {
  return browserOf(sessionId) !== undefined;
}
