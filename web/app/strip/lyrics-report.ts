/**
 * The line being sung, told to the host for the desktop: the host publishes it on the session
 * bus, where status bars read it. It is sent when the line, the track, the source or the playing
 * state changes, never for the position alone, so a playing page sends a few messages a minute.
 */
import { findLineIndex } from '../../lyrics/lines';
import type { LyricLine } from '../../lyrics/model';
import type { HostBridge } from '../host-bridge';
import type { MediaSession } from '../session/media-session';

/** The `lyrics_state` command's record; every field is required. */
export interface LyricsReport {
  currentLine: string;
  nextLine: string;
  translation: string;
  title: string;
  artist: string;
  source: string;
  playing: boolean;
  position: number;
}

export interface ReportInputs {
  readonly lines: readonly LyricLine[];
  /** Seconds, the track's offset applied. */
  readonly time: number;
  readonly session: MediaSession;
  readonly followed: boolean;
  /** The sync label's text, e.g. "LRCLIB · LINE SYNC". */
  readonly source: string;
}

function subtitle(line: LyricLine | undefined): string {
  return [line?.romanisation, line?.translation].filter((text): text is string => text !== undefined && text !== '').join('\n');
}

/** What the desktop is told at this moment. */
export function lyricsReport({ lines, time, session, followed, source }: ReportInputs): LyricsReport {
  const index = followed ? findLineIndex(lines, time) : -1;
  const current = lines[index];
  return {
    currentLine: current?.text ?? '',
    nextLine: followed ? (lines[index + 1]?.text ?? '') : '',
    translation: subtitle(current),
    title: followed ? session.title : '',
    artist: followed ? session.artist : '',
    source: followed ? source : '',
    playing: followed && session.playing,
    position: Number.isFinite(time) && time > 0 ? time : 0,
  };
}

/** Whether two reports differ in more than their position, field by field: a frame checks this. */
function sameBesidesPosition(first: LyricsReport, second: LyricsReport): boolean {
  return (Object.keys(first) as (keyof LyricsReport)[]).every((key) => key === 'position' || first[key] === second[key]);
}

/** Sends a report to the host when it differs from the last one sent in more than its position. */
export class LyricsReporter {
  private sent: LyricsReport | null = null;

  constructor(private readonly host: HostBridge | null) {}

  report(inputs: ReportInputs): void {
    if (this.host === null) return;
    const report = lyricsReport(inputs);
    if (this.sent !== null && sameBesidesPosition(report, this.sent)) return;
    this.sent = report;
    // A host without the desktop's lyrics object refuses the command; the page has nothing to say
    // about that, and the next change simply tries again.
    this.host.invoke('lyrics_state', { ...report }).catch(() => {
      this.sent = null;
    });
  }
}
