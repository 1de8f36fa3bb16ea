import { describe, expect, test } from 'vitest';
import { playerName } from './player-name';

describe('playerName', () => {
  test.each([
    ['spotify', 'Spotify'],
    ['Spotify.exe', 'Spotify'],
    ['msedge.instance42', 'Microsoft Edge'],
    ['com.google.Chrome', 'Google Chrome'],
    ['firefox.instance_1_42', 'Firefox'],
    ['chromium.instance10035', 'Chromium'],
    ['org.gnome.Epiphany', 'GNOME Web'],
    ['librewolf.instance_2_7', 'LibreWolf'],
    ['falkon', 'Falkon'],
    ['io.bassi.Amberol', 'Amberol'],
    ['org.kde.elisa.instance3', 'Elisa'],
    ['vlc', 'VLC'],
    ['mpv', 'mpv'],
    ['rhythmbox', 'Rhythmbox'],
    ['somenewplayer.instance7', 'somenewplayer'],
    ['somenewplayer', 'somenewplayer'],
  ])('%s is shown as %s', (id, name) => {
    expect(playerName(id)).toBe(name);
  });
});
