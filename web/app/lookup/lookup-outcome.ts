/**
 * What a lookup run decides from its sources' answers: which record is shown,
 * which recordings are offered, whether the catalogs are asked, and the words
 * of the sync indicator and the status line. No DOM and no network here; the
 * run in lookup.ts only applies these decisions.
 */
import { failureText } from '../../lyrics/failure-text';
import { isBlank } from '../../lyrics/json-values';
import { anyLineHasWords, chooseLyricLines, hasWordTimings } from '../../lyrics/lines';
import type { LrclibLookupResult } from '../../lyrics/lrclib';
import type { LyricLine, LyricRecord } from '../../lyrics/model';
import { PROVIDER_SEPARATOR } from '../../lyrics/source-ids';
import { formatClock } from '../session/clock';

export type Settled<T> = { ok: true; value: T } | { ok: false; error: unknown };

/** Waits for a source without letting its failure escape; a synchronous throw counts as a failure too. */
export async function settle<T>(start: () => Promise<T>): Promise<Settled<T>> {
  try {
    return { ok: true, value: await start() };
  } catch (error) {
    return { ok: false, error };
  }
}

export const FINDING_LYRICS = 'FINDING LYRICS';
export const LYRICS_UNAVAILABLE = 'LYRICS UNAVAILABLE';
export const RECORDING_PROMPT = 'Choose a recording\u2026';

export interface StatusView {
  syncState: string;
  status: string;
}

export const INCOMPLETE_METADATA_VIEW: Readonly<StatusView> = {
  syncState: 'TRACK METADATA INCOMPLETE',
  status: 'This player has not shared an artist and title. You can import an LRC file.',
};

/** A track without a title or an artist, which no service can be asked about. */
export function lacksNames(track: { title: string; artist: string }): boolean {
  return isBlank(track.title) || isBlank(track.artist);
}

export const NOTHING_FOLLOWED_TEXT = 'Start music in a player to look up its lyrics.';

/** "LRCLIB" for LRCLIB's own records, which carry no label. */
export function providerLabel(record: LyricRecord): string {
  return record.provider ?? 'LRCLIB';
}

export function recordingOptionText(record: LyricRecord): string {
  return [record.trackName, record.artistName, `${record.albumName} (${formatClock(record.duration)})`].join(
    PROVIDER_SEPARATOR,
  );
}

export function catalogOptionText(record: LyricRecord): string {
  return [record.trackName, record.artistName, providerLabel(record)].join(PROVIDER_SEPARATOR);
}

/** Appended messages follow the standing text after one blank, whatever that text ends with. */
export function appendedStatus(standing: string, addition: string): string {
  return `${standing} ${addition}`;
}

export function catalogFailureNote(errorText: string): string {
  return `Additional catalogs unavailable: ${errorText} Available lyrics remain visible.`;
}

export function expandedSourceFailureNote(errorText: string): string {
  return `Expanded source failed: ${errorText} Retry later; this is not a confirmed absence of word data.`;
}

function isTimeout(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'TimeoutError';
}

/** The run failed: the LRCLIB error handed on, or anything thrown while its answers were shown. */
export function failureView(error: unknown): StatusView {
  return {
    syncState: LYRICS_UNAVAILABLE,
    status: isTimeout(error)
      ? 'Lyrics lookup timed out. Use Retry lyrics.'
      : `Provider request failed; availability is unknown. ${failureText(error)}`,
  };
}

/** What the sources left to say when none of them gave a record. */
export function missingRecordView(lrclibFailed: boolean, recordingCount: number): StatusView {
  const syncState = lrclibFailed
    ? 'LYRIC SOURCES UNAVAILABLE'
    : recordingCount > 0
      ? 'CHOOSE A RECORDING'
      : 'NO MATCHING LYRICS';
  const status =
    recordingCount > 0
      ? 'Possible recordings found, but the duration differs. Choose one to try, or import an LRC file.'
      : 'No matching timed lyrics returned by the enabled sources. This does not establish that timings are unavailable elsewhere.';
  return { syncState, status };
}

export interface RecordView extends StatusView {
  plainLyrics: string;
  lines: LyricLine[];
}

/** How one record is shown; `manual` when the user picked it from the recordings. */
export function recordView(record: LyricRecord, manual: boolean): RecordView {
  const plainLyrics = record.plainLyrics ?? '';
  const lines = chooseLyricLines(record);
  const words = anyLineHasWords(lines);
  const provider = providerLabel(record);
  const syncState =
    record.instrumental === true
      ? 'INSTRUMENTAL'
      : words
        ? `${provider}${PROVIDER_SEPARATOR}WORD TIMINGS`
        : lines.length > 0
          ? `${provider}${PROVIDER_SEPARATOR}LINE SYNC`
          : plainLyrics.trim() !== ''
            ? `LYRICS${PROVIDER_SEPARATOR}MANUAL SCROLL`
            : LYRICS_UNAVAILABLE;
  const status = [
    `${manual ? 'Manually selected' : 'Matched'}: ${record.trackName}${PROVIDER_SEPARATOR}${record.artistName} (${formatClock(record.duration)}).`,
    words ? 'Word timestamps available; untimed lines retain line sync.' : 'Only line timing available for this recording.',
    // An automatic match keeps the empty piece, so its message ends with a blank.
    manual ? 'Timing may differ.' : '',
  ].join(' ');
  return { plainLyrics, lines, syncState, status };
}

/**
 * Plain lyrics from the user's own files stand where LRCLIB's record gives no
 * line, and are listed after LRCLIB's record otherwise.
 */
function withLocalPlain(answer: LrclibLookupResult, local: LyricRecord | null): LrclibLookupResult {
  if (local === null) return answer;
  const standing = answer.record;
  if (standing === null || chooseLyricLines(standing).length === 0) {
    return { record: local, candidates: [local, ...answer.candidates] };
  }
  return { record: standing, candidates: [...answer.candidates, local] };
}

/**
 * Puts the further sources' best record against LRCLIB's answer. `extras` are
 * in priority order: a word-timed record beats a line-timed one, LRCLIB's
 * record stays when it is at least as good, and otherwise the earlier extra
 * wins at equal quality. The winner leads the recordings. `localPlain`, plain
 * lyrics from the user's files, counts as LRCLIB's plain lyrics would.
 */
export function mergeAnswers(
  lrclib: Settled<LrclibLookupResult>,
  extras: readonly Settled<LyricRecord | null>[],
  localPlain: LyricRecord | null = null,
): LrclibLookupResult {
  const found = extras.flatMap((outcome) => (outcome.ok && outcome.value !== null ? [outcome.value] : []));
  const pick = found.find((record) => hasWordTimings(record)) ?? found[0] ?? null;
  const answer = withLocalPlain(lrclib.ok ? lrclib.value : { record: null, candidates: [] }, localPlain);
  const standing = answer.record;
  const replaced =
    pick !== null &&
    (standing === null ||
      (!hasWordTimings(standing) && hasWordTimings(pick)) ||
      chooseLyricLines(standing).length === 0);
  if (pick !== null && replaced) return { record: pick, candidates: [pick, ...answer.candidates] };
  return { record: standing, candidates: [...answer.candidates] };
}

/** One further source's answer, and the note its failure adds to the status line, if any. */
export interface ExtraOutcome {
  outcome: Settled<LyricRecord | null>;
  failureNote?: ((errorText: string) => string) | undefined;
}

export type NextStep =
  /** The catalogs are asked; `lrclibFailure` is the error the run fails with if they find nothing. */
  | { kind: 'catalogs'; lrclibFailure: { error: unknown } | null }
  | { kind: 'fail'; error: unknown }
  | { kind: 'finish' };

export interface SourcesVerdict {
  /** The record to show (or none) and the recordings to offer, in order. */
  answer: LrclibLookupResult;
  /** The indicator and status when the answer has no record. */
  missing: StatusView | null;
  next: NextStep;
  /** Appended to the status line at the end of a run that did not fail. */
  notes: string[];
}

/**
 * Everything the run decides once its sources have settled. The catalogs are
 * a fallback for word timings: they are asked only when allowed and no
 * record with word timings was found.
 */
export function judgeSources(
  lrclib: Settled<LrclibLookupResult>,
  extras: readonly ExtraOutcome[],
  catalogsAllowed: boolean,
  localPlain: LyricRecord | null = null,
): SourcesVerdict {
  const answer = mergeAnswers(
    lrclib,
    extras.map((extra) => extra.outcome),
    localPlain,
  );
  const record = answer.record;
  const lrclibFailure = !lrclib.ok && record === null ? { error: lrclib.error } : null;
  const askCatalogs = catalogsAllowed && (record === null || !hasWordTimings(record));
  const next: NextStep = askCatalogs
    ? { kind: 'catalogs', lrclibFailure }
    : lrclibFailure !== null
      ? { kind: 'fail', error: lrclibFailure.error }
      : { kind: 'finish' };
  const notes = extras.flatMap((extra) =>
    !extra.outcome.ok && extra.failureNote !== undefined ? [extra.failureNote(failureText(extra.outcome.error))] : [],
  );
  return {
    answer,
    missing: record === null ? missingRecordView(!lrclib.ok, answer.candidates.length) : null,
    next,
    notes,
  };
}

export type CatalogVerdict =
  | { kind: 'record'; record: LyricRecord }
  | { kind: 'fail'; error: unknown }
  | { kind: 'note'; text: string }
  | { kind: 'nothing' };

/**
 * What the catalogs' answer changes. When LRCLIB had failed and nothing at
 * all is shown, a catalog failure does not turn that into "no match" with
 * "available lyrics": the run fails with LRCLIB's error, as when the catalogs
 * found nothing.
 */
export function judgeCatalogs(
  lrclibFailure: { error: unknown } | null,
  catalogs: Settled<LyricRecord | null>,
): CatalogVerdict {
  if (catalogs.ok && catalogs.value !== null) return { kind: 'record', record: catalogs.value };
  if (lrclibFailure !== null) return { kind: 'fail', error: lrclibFailure.error };
  if (catalogs.ok) return { kind: 'nothing' };
  return { kind: 'note', text: catalogFailureNote(failureText(catalogs.error)) };
}
