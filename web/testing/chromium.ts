import { chromium, type Browser } from 'playwright-core';

/** Debian's Chromium, installed by the bootstrap script. */
export const CHROMIUM_PATH = process.env.MIRL_CHROMIUM ?? '/usr/bin/chromium';

// Software GL keeps WebGL available on machines without a GPU; the rest keeps
// the browser quiet and off the network during tests.
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--use-angle=swiftshader',
  '--disable-gpu-sandbox',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

/** Starts a headless Chromium; the caller closes it. */
export function launchChromium(): Promise<Browser> {
  return chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS, headless: true });
}
