/**
 * Lyrics from the user's own files, asked of the host before any network
 * source: beside the track, in its tags, or in the user's lyric folder. The
 * host's answer becomes a lyric record like any source's. A failing, slow or
 * unreadable answer counts as none, so it never holds up the network lookup.
 */
import { abortableDelay, settleWithin, type Delay } from '../../lyrics/abortable-delay';
import type { LyricLine, LyricRecord, TrackQuery } from '../../lyrics/model';
import { loadYamlReader } from '../../lyrics/yaml-reader';
import { askLocalLyrics, type HostBridge, type LocalLyrics } from '../host-bridge';
import { parseTimedText } from './lyric-import';

/** Beside the ids of the other sources beside LRCLIB (web/lyrics/source-ids.ts). */
export const LOCAL_RECORD_ID = -1000005;
export const LOCAL_FILE_PROVIDER = 'LOCAL FILE';
export const FILE_TAGS_PROVIDER = 'FILE TAGS';
/** A slow disk or a busy host holds the network lookup back at most this long. */
export const LOCAL_WAIT_MS = 3000;

/** What the user's files gave for a track: the record, whether it is timed, and the status that announces it. */
export interface LocalFind {
  record: LyricRecord;
  timed: boolean;
  status: string;
}

export interface LocalSource {
  /** Never fails: a failure, a late answer or an unreadable file is none. */
  find(track: TrackQuery): Promise<LocalFind | null>;
}

function readLines(found: LocalLyrics): LyricLine[] | null {
  if (found.format === 'text') return [];
  try {
    return parseTimedText(found.format, found.text);
  } catch {
    return null;
  }
}

/** The record of what the host found; none for an unreadable or empty file. */
export function localFind(found: LocalLyrics, track: TrackQuery): LocalFind | null {
  const lines = readLines(found);
  if (lines === null) return null;
  const timed = lines.length > 0;
  const plainLyrics = timed ? lines.map((line) => line.text).join('\n') : found.text;
  if (!timed && plainLyrics.trim() === '') return null;
  const record: LyricRecord = {
    id: LOCAL_RECORD_ID,
    trackName: track.title,
    artistName: track.artist,
    albumName: track.album,
    duration: track.duration,
    instrumental: false,
    plainLyrics,
    provider: found.origin === 'tags' ? FILE_TAGS_PROVIDER : LOCAL_FILE_PROVIDER,
    ...(timed ? { wordLines: lines } : {}),
  };
  const status = found.origin === 'tags' ? "Found lyrics in the track's tags." : `Found local lyrics: ${found.name}.`;
  return { record, timed, status };
}

/** The record of what the host found, once a Lyricsfile's reader is in; none if it cannot load. */
async function readFind(found: LocalLyrics, track: TrackQuery): Promise<LocalFind | null> {
  if (found.format === 'lyricsfile') await loadYamlReader();
  return localFind(found, track);
}

/** Asks the host's `local_lyrics` for the track's session, waiting at most `LOCAL_WAIT_MS`. */
export function hostLocalSource(host: HostBridge, delay: Delay = abortableDelay): LocalSource {
  return {
    find: (track) =>
      settleWithin(
        askLocalLyrics(host, track.id).then((found) => (found === null ? null : readFind(found, track))),
        LOCAL_WAIT_MS,
        null,
        delay,
      ),
  };
}
