/**
 * Parse times of the lyric readers on inputs near their size caps, beside
 * other readers measured in the same run on the same text. The peers are
 * bench-only: product code never imports them.
 */
import { JSDOM } from 'jsdom';
import { parse as yamlParse } from 'yaml';
import { parseEnhanced as clrcParseEnhanced } from 'clrc';
import { parseLrc as amllParseLrc, parseTTML as amllParseTtml } from '@applemusic-like-lyrics/lyric';
import { largeLrc, largeLyricsfile, largeTtml } from '../lyrics/fixtures/large.fixtures';
import { parseLrc } from '../lyrics/lrc';
import { parseLyricsfile } from '../lyrics/lyricsfile';
import { parseTtml } from '../lyrics/ttml';
import { loadYamlReader } from '../lyrics/yaml-reader';

// Node has no XML DOM; every TTML reader here gets the same one.
const { window } = new JSDOM('');
Object.assign(globalThis, {
  DOMParser: window.DOMParser,
  XMLSerializer: window.XMLSerializer,
  Node: window.Node,
  Element: window.Element,
  Document: window.Document,
});
// The page loads the YAML library on demand; the Lyricsfile reader is timed once it is in.
await loadYamlReader();

interface Contender {
  name: string;
  run: (text: string) => unknown;
}

function medianMs(run: (text: string) => unknown, text: string, rounds: number): number {
  const times: number[] = [];
  for (let i = 0; i < rounds; i += 1) {
    const start = performance.now();
    run(text);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)] ?? Number.NaN;
}

/** Measures ours and each peer in turn, after one warm-up each, and prints ratios. */
function compare(title: string, text: string, ours: Contender, peers: Contender[], rounds: number): void {
  const all = [ours, ...peers];
  for (const c of all) c.run(text);
  const totals = new Map<string, number[]>(all.map((c) => [c.name, []]));
  // Interleaved so drift on a shared machine hits every contender alike.
  for (let pass = 0; pass < 3; pass += 1) {
    for (const c of all) totals.get(c.name)?.push(medianMs(c.run, text, rounds));
  }
  const best = (name: string): number => Math.min(...(totals.get(name) ?? [Number.NaN]));
  const mine = best(ours.name);
  console.log(`\n${title} (${(text.length / 1e6).toFixed(2)} M characters)`);
  console.log(`  ${ours.name.padEnd(34)} ${mine.toFixed(1).padStart(8)} ms`);
  for (const peer of peers) {
    const theirs = best(peer.name);
    const ratio = mine / theirs;
    console.log(`  ${peer.name.padEnd(34)} ${theirs.toFixed(1).padStart(8)} ms   ours/theirs ${ratio.toFixed(2)}`);
  }
}

const lrc = largeLrc().text;
compare(
  'Enhanced LRC',
  lrc,
  { name: 'parseLrc', run: parseLrc },
  [
    { name: 'clrc parseEnhanced', run: clrcParseEnhanced },
    { name: 'amll parseLrc', run: amllParseLrc },
  ],
  3,
);

// Unclosed brackets on one long line must cost no more than ordinary lines.
const unclosed = `[00:01.00]${'[<'.repeat(lrc.length / 2 - 6)}`;
compare(
  'LRC of unclosed brackets against ordinary LRC of the same size',
  unclosed,
  { name: 'parseLrc, unclosed brackets', run: parseLrc },
  [{ name: 'parseLrc, ordinary lines (baseline)', run: () => parseLrc(lrc) }],
  3,
);

const ttml = largeTtml().text;
compare(
  'TTML (jsdom DOMParser for all)',
  ttml,
  { name: 'parseTtml', run: parseTtml },
  [
    { name: 'amll parseTTML', run: amllParseTtml },
    { name: 'DOMParser alone (floor)', run: (text) => new window.DOMParser().parseFromString(text, 'application/xml') },
  ],
  1,
);

const lyricsfile = largeLyricsfile().text;
compare(
  'Lyricsfile',
  lyricsfile,
  { name: 'parseLyricsfile', run: parseLyricsfile },
  [{ name: 'yaml parse alone (floor)', run: (text) => yamlParse(text) }],
  2,
);
