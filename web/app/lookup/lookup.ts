/**
 * The lookup run and the file import: finds lyrics for the followed track on
 * every source at once, shows what lookup-outcome.ts decides, and lets the
 * user pick another recording or bring a file. Only the newest run may change
 * what is shown; an older one ends silently after its next wait.
 */
import { failureText } from '../../lyrics/failure-text';
import { isBlank } from '../../lyrics/json-values';
import type { LyricLine, LyricRecord } from '../../lyrics/model';
import {
  FINDING_LYRICS,
  INCOMPLETE_METADATA_VIEW,
  NOTHING_FOLLOWED_TEXT,
  RECORDING_PROMPT,
  appendedStatus,
  catalogOptionText,
  expandedSourceFailureNote,
  failureView,
  judgeCatalogs,
  judgeSources,
  recordView,
  recordingOptionText,
  settle,
  type Settled,
  type StatusView,
} from './lookup-outcome';
import { IMPORT_TOO_LARGE_TEXT, MAX_IMPORT_BYTES, importView, parseLyricFile } from './lyric-import';
import {
  amllTtmlSource,
  hostCatalogSource,
  liriqoSource,
  lrclibSource,
  type LrclibSource,
  type LyricSource,
} from './lyric-sources';
import { installLyricTools, pageStorage } from './lyric-tools';
import type { MediaSession } from '../session/media-session';
import type { LyricLookup, ShellContext } from '../seams';

/** A source asked beside LRCLIB. */
export interface ExtraSource {
  source: LyricSource;
  /** Read when a run starts. */
  asked(): boolean;
  /** The note its failure appends to the status line; without one, a failure counts as "none". */
  failureNote?: (errorText: string) => string;
}

export interface LookupSources {
  lrclib: LrclibSource;
  /** In priority order: at equal quality the earlier source's record is shown. */
  extras: readonly ExtraSource[];
  /** The word catalogs behind the host; none outside the shell. */
  catalogs: LyricSource | null;
}

export function defaultLookupSources(context: ShellContext): LookupSources {
  const { elements } = context;
  return {
    lrclib: lrclibSource(),
    extras: [
      {
        source: liriqoSource(),
        asked: () => elements.expandedProvider.checked,
        failureNote: expandedSourceFailureNote,
      },
      { source: amllTtmlSource(), asked: () => true },
    ],
    catalogs: hostCatalogSource(context.host),
  };
}

export interface LookupDependencies {
  sources: LookupSources;
  /** Where the source switches are stored. */
  storage: Storage | null;
}

export interface LyricLookupRun extends LyricLookup {
  applyLyricRecord(record: LyricRecord, manual: boolean): void;
  importLyricsFile(): Promise<void>;
}

const NOT_ASKED: Settled<LyricRecord | null> = { ok: true, value: null };

export function createLyricLookup(
  context: ShellContext,
  dependencies: Partial<LookupDependencies> = {},
): LyricLookupRun {
  const { state, elements } = context;
  const sources = dependencies.sources ?? defaultLookupSources(context);
  const storage = dependencies.storage === undefined ? pageStorage() : dependencies.storage;

  let generation = 0;
  let controller: AbortController | null = null;
  let recordings: LyricRecord[] = [];

  const cancelLookup = (): void => {
    generation += 1;
    controller?.abort();
    controller = null;
  };

  const clearLyrics = (): void => {
    state.plainLyrics = '';
    elements.plainLyrics.textContent = '';
    state.lyricLines = [];
    context.resetRenderers();
    context.markLoading();
  };

  const showView = (view: StatusView): void => {
    state.syncState = view.syncState;
    context.refreshTrackDisplay();
    context.showStatus(view.status);
  };

  const appendStatus = (addition: string): void => {
    context.showStatus(appendedStatus(state.status, addition));
  };

  const applyLyricRecord = (record: LyricRecord, manual: boolean): void => {
    const view = recordView(record, manual);
    state.plainLyrics = view.plainLyrics;
    elements.plainLyrics.textContent = view.plainLyrics;
    elements.plainLyrics.scrollTop = 0;
    state.lyricLines = view.lines;
    context.invalidateLineWindow();
    state.syncState = view.syncState;
    context.showStatus(view.status);
    context.refreshTrackDisplay();
  };

  const option = (text: string, value: string): HTMLOptionElement => {
    const made = elements.lyricMatches.ownerDocument.createElement('option');
    made.textContent = text;
    made.value = value;
    return made;
  };

  const offerRecordings = (): void => {
    elements.lyricMatches.replaceChildren(
      option(RECORDING_PROMPT, ''),
      ...recordings.map((record) => option(recordingOptionText(record), String(record.id))),
    );
    elements.matchLabel.hidden = recordings.length === 0;
  };

  const showRecord = (record: LyricRecord): void => {
    applyLyricRecord(record, false);
    elements.lyricMatches.value = String(record.id);
  };

  const finish = (): void => {
    context.invalidateLineWindow();
    context.refreshTrackDisplay();
  };

  const lookUpLyrics = async (track: MediaSession): Promise<void> => {
    cancelLookup();
    const run = generation;
    const own = new AbortController();
    controller = own;
    const { signal } = own;
    const newest = (): boolean => run === generation;

    clearLyrics();
    recordings = [];
    elements.matchLabel.hidden = true;
    state.syncState = FINDING_LYRICS;
    context.refreshTrackDisplay();
    if (isBlank(track.artist) || isBlank(track.title)) {
      showView(INCOMPLETE_METADATA_VIEW);
      return;
    }

    const fail = (error: unknown): void => {
      if (!newest()) return;
      const view = failureView(error);
      state.syncState = view.syncState;
      context.showStatus(view.status);
      finish();
    };

    try {
      // Every source starts before the run waits for any of them.
      const lrclibWait = settle(() =>
        sources.lrclib.lookUpRecordings(track, signal, (text) => {
          if (newest()) context.showStatus(text);
        }),
      );
      const extraWaits = sources.extras.map((extra) =>
        extra.asked() ? settle(() => extra.source.lookUp(track, signal)) : Promise.resolve(NOT_ASKED),
      );
      const lrclib = await lrclibWait;
      const extras = await Promise.all(extraWaits);
      if (!newest()) return;

      const catalogs = context.host !== null ? sources.catalogs : null;
      const verdict = judgeSources(
        lrclib,
        sources.extras.map((extra, index) => ({
          outcome: extras[index] ?? NOT_ASKED,
          failureNote: extra.failureNote,
        })),
        catalogs !== null && elements.additionalCatalogs.checked,
      );
      recordings = [...verdict.answer.candidates];
      offerRecordings();
      if (verdict.answer.record !== null) showRecord(verdict.answer.record);
      if (verdict.missing !== null) showView(verdict.missing);

      const { next } = verdict;
      if (next.kind === 'fail') {
        fail(next.error);
        return;
      }
      if (next.kind === 'catalogs' && catalogs !== null) {
        const found = await settle(() => catalogs.lookUp(track, signal));
        if (!newest()) return;
        const decision = judgeCatalogs(next.lrclibFailure, found);
        if (decision.kind === 'fail') {
          fail(decision.error);
          return;
        }
        if (decision.kind === 'record') {
          recordings = [decision.record, ...recordings];
          elements.lyricMatches.append(option(catalogOptionText(decision.record), String(decision.record.id)));
          elements.matchLabel.hidden = false;
          showRecord(decision.record);
        }
        if (decision.kind === 'note') appendStatus(decision.text);
      }
      if (!signal.aborted) for (const note of verdict.notes) appendStatus(note);
      finish();
    } catch (error) {
      fail(error);
    }
  };

  const importLyricsFile = async (): Promise<void> => {
    const file = elements.lrc.files?.[0];
    if (file === undefined) return;
    if (file.size > MAX_IMPORT_BYTES) {
      context.showStatus(IMPORT_TOO_LARGE_TEXT);
      return;
    }
    cancelLookup();
    // A lookup started or a recording picked while the file is read is newer than the file.
    const own = generation;
    recordings = [];
    elements.matchLabel.hidden = true;
    let lines: LyricLine[];
    try {
      lines = parseLyricFile(file.name, await file.text());
    } catch (error) {
      if (own === generation) context.showStatus(failureText(error));
      return;
    }
    if (own !== generation) return;
    state.lyricLines = lines;
    context.invalidateLineWindow();
    showView(importView(lines, file.name));
  };

  const followedCopy = (): MediaSession | null => (state.current.id === '' ? null : { ...state.current });

  const installHandlers = (): void => {
    installLyricTools(elements, storage, {
      recordingChosen: (value) => {
        const chosen = recordings.find((record) => String(record.id) === value);
        if (chosen === undefined) return;
        cancelLookup();
        try {
          applyLyricRecord(chosen, true);
        } catch (error) {
          context.showStatus(failureText(error));
        }
      },
      retry: () => {
        const track = followedCopy();
        if (track === null) context.showStatus(NOTHING_FOLLOWED_TEXT);
        else void lookUpLyrics(track);
      },
      sourceSwitched: () => {
        const track = followedCopy();
        if (track !== null) void lookUpLyrics(track);
      },
      importFile: () => void importLyricsFile(),
    });
  };

  return { lookUpLyrics, cancelLookup, clearLyrics, applyLyricRecord, importLyricsFile, installHandlers };
}
