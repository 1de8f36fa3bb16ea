/**
 * The player bar's symbol faces, cut down to the few characters it shows.
 *
 * The full symbol fonts weigh 530 kB together. The page needs them on its
 * first screen, and fetching and decoding them delayed its first paint by
 * about 20 ms; cut to the bar's characters they are a few kilobytes. The
 * cut files are made from the fonts in node_modules by `npm run fonts` and
 * kept beside this table, so a build needs no font tools.
 */
export interface SymbolFace {
  /** The full font, under node_modules. */
  source: string;
  /** The cut font, beside this file. */
  file: string;
  /** The characters the page takes from it; `fonts.css` gives the same range. */
  codePoints: readonly number[];
}

export const SYMBOL_FACES: readonly SymbolFace[] = [
  {
    source: '@fontsource/noto-sans-symbols-2/files/noto-sans-symbols-2-symbols-400-normal.woff2',
    file: 'noto-sans-symbols-2-player.woff2',
    // ⏭ ⏮ ▶ ✦
    codePoints: [0x23ed, 0x23ee, 0x25b6, 0x2726],
  },
  {
    source: '@fontsource-variable/noto-sans-symbols/files/noto-sans-symbols-symbols-wght-normal.woff2',
    file: 'noto-sans-symbols-player.woff2',
    // Ⅱ
    codePoints: [0x2161],
  },
];
