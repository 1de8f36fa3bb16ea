import { describe, expect, test } from 'vitest';
import { readHostMarker } from './host-marker';
import { platformOf, platformTexts, type Platform } from './platform-words';

describe('the texts that name the platform', () => {
  test.each<[Platform, Record<string, string>]>([
    [
      'Windows',
      {
        sidebar: 'Mirl for Windows',
        idleStatus: 'Start music in Spotify or a browser. Mirl follows Windows media playback automatically.',
        pinUnavailable: 'Always on top is available in the Windows app.',
        previewNotice:
          'Browser preview: the page is shown outside the desktop app. Real Windows media connections need the Mirl desktop application.',
        bridgeConnected: 'Windows media bridge connected \u00b7 3 player(s) found.',
        bridgeError: 'Windows media bridge: The bus went away',
      },
    ],
    [
      'Linux',
      {
        sidebar: 'Mirl for Linux',
        idleStatus: 'Start music in Spotify or a browser. Mirl follows Linux media playback automatically.',
        pinUnavailable: 'Always on top is available in the Linux app.',
        previewNotice:
          'Browser preview: the page is shown outside the desktop app. Real Linux media connections need the Mirl desktop application.',
        bridgeConnected: 'Linux media bridge connected \u00b7 3 player(s) found.',
        bridgeError: 'Linux media bridge: The bus went away',
      },
    ],
  ])('on %s', (platform, want) => {
    const texts = platformTexts(platform);
    expect({
      sidebar: texts.sidebar,
      idleStatus: texts.idleStatus,
      pinUnavailable: texts.pinUnavailable,
      previewNotice: texts.previewNotice,
      bridgeConnected: texts.bridgeConnected(3),
      bridgeError: texts.bridgeError('The bus went away'),
    }).toEqual(want);
  });

  test.each<[unknown, Platform]>([
    ['Linux', 'Linux'],
    ['Windows', 'Windows'],
    [undefined, 'Windows'],
    ['linux', 'Windows'],
    ['macOS', 'Windows'],
    ['toString', 'Windows'],
    [7, 'Windows'],
  ])('a host that reports %j is taken for %s', (reported, platform) => {
    expect(platformOf(reported)).toBe(platform);
  });
});

describe('the host marker', () => {
  test.each([
    ['a browser preview', {}, { notice: '', platform: 'Windows', systemFaces: null }],
    ['a host that says nothing', { mirlHost: { invoke: () => null } }, { notice: '', platform: 'Windows', systemFaces: null }],
    [
      'the Linux host with a notice',
      { mirlHost: { notice: 'Run as root.', platform: 'Linux' } },
      { notice: 'Run as root.', platform: 'Linux', systemFaces: null },
    ],
    [
      'a host that names the installed faces',
      { mirlHost: { platform: 'Linux', systemFaces: ['Segoe UI'] } },
      { notice: '', platform: 'Linux', systemFaces: ['Segoe UI'] },
    ],
    [
      'a host that found none of them',
      { mirlHost: { platform: 'Linux', systemFaces: [] } },
      { notice: '', platform: 'Linux', systemFaces: [] },
    ],
    [
      'fields of other types',
      { mirlHost: { notice: 5, platform: ['Linux'], systemFaces: 'Segoe UI' } },
      { notice: '', platform: 'Windows', systemFaces: null },
    ],
    ['faces that are not all names', { mirlHost: { systemFaces: ['Segoe UI', 3] } }, { notice: '', platform: 'Windows', systemFaces: null }],
    ['no scope at all', null, { notice: '', platform: 'Windows', systemFaces: null }],
  ])('of %s', (_name, scope, marker) => {
    expect(readHostMarker(scope)).toEqual(marker);
  });
});
