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
    ['vlc', 'VLC'],
    ['mpv', 'mpv'],
    ['rhythmbox', 'Rhythmbox'],
    ['somenewplayer.instance7', 'somenewplayer'],
    ['somenewplayer', 'somenewplayer'],
  ])('%s is shown as %s', (id, name) => {
    expect(playerName(id)).toBe(name);
  });
});
