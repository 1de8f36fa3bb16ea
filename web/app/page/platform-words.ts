/**
 * The texts that name the platform the host runs on. The host says which one
 * in its marker (`mirlHost.platform`); a host that names none, and a browser
 * preview, read as they always have, as on Windows.
 */

/** The words that name each platform the host may report: the only place that tells them apart. */
const PLATFORM_WORDS = {
  Windows: { name: 'Windows' },
  Linux: { name: 'Linux' },
} as const satisfies Record<string, { name: string }>;

export type Platform = keyof typeof PLATFORM_WORDS;

export const DEFAULT_PLATFORM: Platform = 'Windows';

export function platformOf(reported: unknown): Platform {
  return typeof reported === 'string' && Object.hasOwn(PLATFORM_WORDS, reported) ? (reported as Platform) : DEFAULT_PLATFORM;
}

/** Every page text that names the platform. */
export interface PlatformTexts {
  /** The sidebar's bottom line. */
  sidebar: string;
  /** The status while nothing is followed. */
  idleStatus: string;
  /** The status when a browser preview is asked for always on top. */
  pinUnavailable: string;
  /** `#bridge-status` in a browser preview. */
  previewNotice: string;
  /** `#bridge-status` after a poll. */
  bridgeConnected(players: number): string;
  /** The status after a failed poll. */
  bridgeError(error: string): string;
}

export function platformTexts(platform: Platform): PlatformTexts {
  const { name } = PLATFORM_WORDS[platform];
  return {
    sidebar: `Mirl for ${name}`,
    idleStatus: `Start music in Spotify or a browser. Mirl follows ${name} media playback automatically.`,
    pinUnavailable: `Always on top is available in the ${name} app.`,
    previewNotice: `Browser preview: the page is shown outside the desktop app. Real ${name} media connections need the Mirl desktop application.`,
    bridgeConnected: (players) => `${name} media bridge connected \u00b7 ${players} player(s) found.`,
    bridgeError: (error) => `${name} media bridge: ${error}`,
  };
}
