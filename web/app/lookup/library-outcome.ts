/**
 * What a lookup keeps in the lyric library and how a kept entry is shown
 * again. No DOM and no store here; the run and the controller apply these.
 */
import type { LrclibLookupResult } from '../../lyrics/lrclib';
import type { LyricRecord } from '../../lyrics/model';
import type { LibraryChoice, LyricsEntry, LyricsToSave } from '../library/library-entry';
import { FROM_LIBRARY_TEXT } from '../library/lyric-library';
import { LOCAL_RECORD_ID } from './local-source';
import { importView } from './lyric-import';
import { recordView, type RecordView, type Settled } from './lookup-outcome';

/**
 * Every service answered and none had a record or a recording. A failure is
 * no such answer: an outage must not be remembered as an absence.
 */
export function servicesFoundNothing(
  lrclib: Settled<LrclibLookupResult>,
  extras: readonly Settled<LyricRecord | null>[],
): boolean {
  return (
    lrclib.ok &&
    lrclib.value.record === null &&
    lrclib.value.candidates.length === 0 &&
    extras.every((outcome) => outcome.ok && outcome.value === null)
  );
}

/**
 * The entry for what is shown. The user's own files are read afresh on every
 * run, so their records are never kept among the recordings.
 */
export function lyricsToKeep(
  record: LyricRecord,
  recordings: readonly LyricRecord[],
  choice: LibraryChoice,
): LyricsToSave {
  return { record, candidates: recordings.filter((candidate) => candidate.id !== LOCAL_RECORD_ID), choice };
}

/**
 * A kept entry as it was shown when it was kept: the same lines and the same
 * indicator (an imported file's own), announced as coming from the library.
 */
export function rememberedView(entry: LyricsEntry): RecordView {
  const view = recordView(entry.record, entry.choice === 'picked');
  const syncState = entry.choice === 'imported' ? importView(view.lines, '').syncState : view.syncState;
  return { ...view, syncState, status: FROM_LIBRARY_TEXT };
}
