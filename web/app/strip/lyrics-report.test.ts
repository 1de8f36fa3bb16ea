import { describe, expect, it } from 'vitest';
import type { LyricLine } from '../../lyrics/model';
import type { HostBridge } from '../host-bridge';
import { idlePlaceholder, type MediaSession } from '../session/media-session';
import { lyricsReport, LyricsReporter, type ReportInputs } from './lyrics-report';

const session: MediaSession = { ...idlePlaceholder(), id: 'demo', title: 'Night Drive', artist: 'The Demo Band', playing: true };
const lines: LyricLine[] = [
  { time: 10, text: 'First line', translation: 'Première ligne' },
  { time: 20, text: 'Second line' },
];
const inputs = (change: Partial<ReportInputs> = {}): ReportInputs => ({
  lines,
  time: 12,
  session,
  followed: true,
  source: 'LRCLIB · LINE SYNC',
  ...change,
});

describe('the lyrics the desktop is told', () => {
  it('names the sung line, the next, its translation, the track and the source', () => {
    expect(lyricsReport(inputs())).toEqual({
      currentLine: 'First line',
      nextLine: 'Second line',
      translation: 'Première ligne',
      title: 'Night Drive',
      artist: 'The Demo Band',
      source: 'LRCLIB · LINE SYNC',
      playing: true,
      position: 12,
    });
  });

  it.each([
    ['before the first line', inputs({ time: 3 }), { currentLine: '', nextLine: 'First line' }],
    ['on the last line', inputs({ time: 25 }), { currentLine: 'Second line', nextLine: '' }],
    ['without timed lines', inputs({ lines: [] }), { currentLine: '', nextLine: '', title: 'Night Drive' }],
    ['while nothing is followed', inputs({ followed: false, session: idlePlaceholder() }), { currentLine: '', title: '', source: '', playing: false }],
    ['with a position that is no number', inputs({ time: Number.NaN }), { position: 0 }],
    ['with a position before the start', inputs({ time: -4 }), { position: 0 }],
  ])('%s', (_name, given, expected) => {
    expect(lyricsReport(given)).toMatchObject(expected);
  });
});

describe('the reporter', () => {
  const host = (refuse = false): HostBridge & { sent: Record<string, unknown>[] } => {
    const sent: Record<string, unknown>[] = [];
    return {
      sent,
      invoke: (command, args) => {
        if (command === 'lyrics_state' && args !== undefined) sent.push(args);
        return refuse ? Promise.reject('Command lyrics_state not found') : Promise.resolve(true);
      },
    };
  };

  it('sends on a change of line, track, source or playing state, and never for the position alone', () => {
    const fake = host();
    const reporter = new LyricsReporter(fake);
    reporter.report(inputs({ time: 12 }));
    reporter.report(inputs({ time: 13 }));
    reporter.report(inputs({ time: 19.9 }));
    reporter.report(inputs({ time: 20 }));
    reporter.report(inputs({ time: 21, session: { ...session, playing: false } }));
    reporter.report(inputs({ time: 21, session: { ...session, playing: false }, source: 'LRCLIB · WORD TIMINGS' }));
    reporter.report(inputs({ time: 21, session: { ...session, playing: false, title: 'Other' }, source: 'LRCLIB · WORD TIMINGS' }));
    expect(fake.sent.map((sent) => [sent['currentLine'], sent['playing'], sent['source'], sent['title'], sent['position']])).toEqual([
      ['First line', true, 'LRCLIB · LINE SYNC', 'Night Drive', 12],
      ['Second line', true, 'LRCLIB · LINE SYNC', 'Night Drive', 20],
      ['Second line', false, 'LRCLIB · LINE SYNC', 'Night Drive', 21],
      ['Second line', false, 'LRCLIB · WORD TIMINGS', 'Night Drive', 21],
      ['Second line', false, 'LRCLIB · WORD TIMINGS', 'Other', 21],
    ]);
  });

  it('tries again at the next report when the host refused the last', async () => {
    const fake = host(true);
    const reporter = new LyricsReporter(fake);
    reporter.report(inputs());
    await Promise.resolve();
    await Promise.resolve();
    reporter.report(inputs());
    expect(fake.sent).toHaveLength(2);
  });

  it('sends nothing in a browser preview', () => {
    expect(() => new LyricsReporter(null).report(inputs())).not.toThrow();
  });
});
