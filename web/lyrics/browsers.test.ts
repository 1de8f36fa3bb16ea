import { describe, expect, test } from 'vitest';
import { browserOf, isBrowserSession } from './browsers';

describe('a browser session', () => {
  test.each([
    // As Linux players name themselves on the bus: the name, or the name and an instance.
    ['chromium.instance10035', 'Chromium'],
    ['chrome', 'Google Chrome'],
    ['google-chrome', 'Google Chrome'],
    ['com.google.Chrome', 'Google Chrome'],
    ['firefox.instance_1_42', 'Firefox'],
    ['org.mozilla.firefox', 'Firefox'],
    ['LibreWolf', 'LibreWolf'],
    ['librewolf.instance_2_7', 'LibreWolf'],
    ['brave', 'Brave'],
    ['Brave-Browser', 'Brave'],
    ['vivaldi.instance_7', 'Vivaldi'],
    ['OPERA', 'Opera'],
    ['org.gnome.Epiphany', 'GNOME Web'],
    ['epiphany.instance4', 'GNOME Web'],
    ['falkon', 'Falkon'],
    ['org.kde.falkon', 'Falkon'],
    ['midori.instance3', 'Midori'],
    ['Edge', 'Microsoft Edge'],
    ['microsoft-edge.instance5', 'Microsoft Edge'],
    ['MSEdge', 'Microsoft Edge'],
    ['plasma-browser-integration', 'Plasma Browser Integration'],
  ])('%s is %s', (id, name) => {
    expect(browserOf(id)?.name).toBe(name);
    expect(isBrowserSession(id)).toBe(true);
  });

  test.each([
    'spotify',
    'vlc',
    'mpv',
    'rhythmbox',
    'strawberry',
    'io.bassi.Amberol',
    'org.gnome.Music',
    'elisa',
    // Browser names inside other words name no browser.
    'sledgehammer',
    'operator.instance2',
    'chromecast-player',
    '',
  ])('%j is not a browser', (id) => {
    expect(isBrowserSession(id)).toBe(false);
    expect(browserOf(id)).toBeUndefined();
  });
});
