import { describe, expect, test } from 'vitest';
import type { LrclibLookupResult } from '../../lyrics/lrclib';
import type { LyricRecord } from '../../lyrics/model';
import { RECORDS } from './fixtures/lookup-records';
import {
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
} from './lookup-outcome';

const { lrclibLine, lrclibWord, lrclibPlain, lrclibInstrumental, lrclibOther, amllWord, liriqoWord, liriqoLine, lrcmuxWord } =
  RECORDS;

const found = <T>(value: T): Settled<T> => ({ ok: true, value });
const failed = (error: unknown): Settled<never> => ({ ok: false, error });
const lrclibAnswer = (record: LyricRecord | null, others: LyricRecord[] = []): Settled<LrclibLookupResult> =>
  found({ record, candidates: record === null ? others : [record, ...others] });
const none = found(null);

const LRCLIB_DOWN = new Error('Lyrics service is temporarily unavailable. Use Retry lyrics in a moment.');
const LIRIQO_DOWN = new Error('LiriQo lookup failed (HTTP 502).');
const CATALOGS_DOWN = new Error('lrcmux HTTP 500');

interface RunCase {
  name: string;
  lrclib: Settled<LrclibLookupResult>;
  liriqo: Settled<LyricRecord | null>;
  amll: Settled<LyricRecord | null>;
  catalogsAllowed: boolean;
  /** What the catalogs answer if they are asked. */
  catalogs?: Settled<LyricRecord | null>;
  shown: number | null;
  recordings: number[];
  missing: string | null;
  catalogsAsked: boolean;
  /** How the run ends: "finish", "fail" with the error's text, "note" with the appended text, or a record id. */
  end: string;
  notes?: string[];
}

// The run's decisions from its sources' settled answers, in the order the run takes them.
function decide(c: RunCase) {
  const verdict = judgeSources(
    c.lrclib,
    [
      { outcome: c.liriqo, failureNote: expandedSourceFailureNote },
      { outcome: c.amll },
    ],
    c.catalogsAllowed,
  );
  let end: string;
  const { next } = verdict;
  if (next.kind === 'catalogs') {
    const decision = judgeCatalogs(next.lrclibFailure, c.catalogs ?? none);
    end =
      decision.kind === 'record'
        ? `record ${decision.record.id}`
        : decision.kind === 'fail'
          ? `fail ${failureView(decision.error).status}`
          : decision.kind === 'note'
            ? `note ${decision.text}`
            : 'finish';
  } else {
    end = next.kind === 'fail' ? `fail ${failureView(next.error).status}` : 'finish';
  }
  return {
    shown: verdict.answer.record?.id ?? null,
    recordings: verdict.answer.candidates.map((record) => record.id),
    missing: verdict.missing?.syncState ?? null,
    catalogsAsked: next.kind === 'catalogs',
    end,
    notes: verdict.notes,
  };
}

const PROVIDER_FAILED = `fail Provider request failed; availability is unknown. Error: ${LRCLIB_DOWN.message}`;

const RUN_CASES: RunCase[] = [
  {
    name: 'a word-timed AMLL record beats a line-timed LRCLIB one and leads the recordings',
    lrclib: lrclibAnswer(lrclibLine, [lrclibOther]),
    liriqo: none,
    amll: found(amllWord),
    catalogsAllowed: true,
    shown: amllWord.id,
    recordings: [amllWord.id, lrclibLine.id, lrclibOther.id],
    missing: null,
    catalogsAsked: false,
    end: 'finish',
  },
  {
    name: "LRCLIB's word-timed record stays against LiriQo's word-timed one",
    lrclib: lrclibAnswer(lrclibWord),
    liriqo: found(liriqoWord),
    amll: none,
    catalogsAllowed: true,
    shown: lrclibWord.id,
    recordings: [lrclibWord.id],
    missing: null,
    catalogsAsked: false,
    end: 'finish',
  },
  {
    name: "LRCLIB's plain-only record gives way to LiriQo's line-timed one; the catalogs still look for words",
    lrclib: lrclibAnswer(lrclibPlain),
    liriqo: found(liriqoLine),
    amll: none,
    catalogsAllowed: true,
    shown: liriqoLine.id,
    recordings: [liriqoLine.id, lrclibPlain.id],
    missing: null,
    catalogsAsked: true,
    end: 'finish',
  },
  {
    name: "an instrumental LRCLIB record gives no line, so AMLL's words are shown",
    lrclib: lrclibAnswer(lrclibInstrumental),
    liriqo: none,
    amll: found(amllWord),
    catalogsAllowed: false,
    shown: amllWord.id,
    recordings: [amllWord.id, lrclibInstrumental.id],
    missing: null,
    catalogsAsked: false,
    end: 'finish',
  },
  {
    name: "LRCLIB's line-timed record stays against LiriQo's line-timed one",
    lrclib: lrclibAnswer(lrclibLine),
    liriqo: found(liriqoLine),
    amll: none,
    catalogsAllowed: false,
    shown: lrclibLine.id,
    recordings: [lrclibLine.id],
    missing: null,
    catalogsAsked: false,
    end: 'finish',
  },
  {
    name: 'LiriQo wins over AMLL at equal quality',
    lrclib: lrclibAnswer(null),
    liriqo: found(liriqoWord),
    amll: found(amllWord),
    catalogsAllowed: true,
    shown: liriqoWord.id,
    recordings: [liriqoWord.id],
    missing: null,
    catalogsAsked: false,
    end: 'finish',
  },
  {
    name: "AMLL's words beat LiriQo's line timing, though LiriQo comes first",
    lrclib: lrclibAnswer(null),
    liriqo: found(liriqoLine),
    amll: found(amllWord),
    catalogsAllowed: true,
    shown: amllWord.id,
    recordings: [amllWord.id],
    missing: null,
    catalogsAsked: false,
    end: 'finish',
  },
  {
    name: "LRCLIB fails but AMLL finds words: no failure, no catalogs",
    lrclib: failed(LRCLIB_DOWN),
    liriqo: none,
    amll: found(amllWord),
    catalogsAllowed: true,
    shown: amllWord.id,
    recordings: [amllWord.id],
    missing: null,
    catalogsAsked: false,
    end: 'finish',
  },
  {
    name: "everything fails with the catalogs off: the run fails with LRCLIB's error",
    lrclib: failed(LRCLIB_DOWN),
    liriqo: failed(LIRIQO_DOWN),
    amll: failed(new Error('Word catalog unavailable')),
    catalogsAllowed: false,
    shown: null,
    recordings: [],
    missing: 'LYRIC SOURCES UNAVAILABLE',
    catalogsAsked: false,
    end: PROVIDER_FAILED,
    notes: [expandedSourceFailureNote(`Error: ${LIRIQO_DOWN.message}`)],
  },
  {
    name: "everything fails with the catalogs on and they find nothing: LRCLIB's error",
    lrclib: failed(LRCLIB_DOWN),
    liriqo: failed(LIRIQO_DOWN),
    amll: none,
    catalogsAllowed: true,
    catalogs: none,
    shown: null,
    recordings: [],
    missing: 'LYRIC SOURCES UNAVAILABLE',
    catalogsAsked: true,
    end: PROVIDER_FAILED,
    notes: [expandedSourceFailureNote(`Error: ${LIRIQO_DOWN.message}`)],
  },
  {
    name: "everything fails, the catalogs too: still LRCLIB's error, not a claim of visible lyrics",
    lrclib: failed(LRCLIB_DOWN),
    liriqo: none,
    amll: none,
    catalogsAllowed: true,
    catalogs: failed(CATALOGS_DOWN),
    shown: null,
    recordings: [],
    missing: 'LYRIC SOURCES UNAVAILABLE',
    catalogsAsked: true,
    end: PROVIDER_FAILED,
  },
  {
    name: 'LRCLIB fails and a catalog finds words: that record is shown',
    lrclib: failed(LRCLIB_DOWN),
    liriqo: none,
    amll: none,
    catalogsAllowed: true,
    catalogs: found(lrcmuxWord),
    shown: null,
    recordings: [],
    missing: 'LYRIC SOURCES UNAVAILABLE',
    catalogsAsked: true,
    end: `record ${lrcmuxWord.id}`,
  },
  {
    name: 'a catalog error after visible line-timed lyrics is appended',
    lrclib: lrclibAnswer(lrclibLine),
    liriqo: none,
    amll: none,
    catalogsAllowed: true,
    catalogs: failed(CATALOGS_DOWN),
    shown: lrclibLine.id,
    recordings: [lrclibLine.id],
    missing: null,
    catalogsAsked: true,
    end: 'note Additional catalogs unavailable: Error: lrcmux HTTP 500 Available lyrics remain visible.',
  },
  {
    name: "the host's error text reaches the note unchanged",
    lrclib: lrclibAnswer(lrclibLine),
    liriqo: none,
    amll: none,
    catalogsAllowed: true,
    catalogs: failed('Catalog requests busy'),
    shown: lrclibLine.id,
    recordings: [lrclibLine.id],
    missing: null,
    catalogsAsked: true,
    end: 'note Additional catalogs unavailable: Catalog requests busy Available lyrics remain visible.',
  },
  {
    name: 'recordings that are no close match ask the user to choose',
    lrclib: found({ record: null, candidates: [lrclibOther] }),
    liriqo: none,
    amll: none,
    catalogsAllowed: false,
    shown: null,
    recordings: [lrclibOther.id],
    missing: 'CHOOSE A RECORDING',
    catalogsAsked: false,
    end: 'finish',
  },
  {
    name: 'nothing and no recordings from sources that answered',
    lrclib: lrclibAnswer(null),
    liriqo: none,
    amll: failed(new Error('Word catalog unavailable')),
    catalogsAllowed: true,
    shown: null,
    recordings: [],
    missing: 'NO MATCHING LYRICS',
    catalogsAsked: true,
    end: 'finish',
  },
];

describe('judgeSources and judgeCatalogs', () => {
  test.each(RUN_CASES)('$name', (c) => {
    expect(decide(c)).toEqual({
      shown: c.shown,
      recordings: c.recordings,
      missing: c.missing,
      catalogsAsked: c.catalogsAsked,
      end: c.end,
      notes: c.notes ?? [],
    });
  });

  test('a time-out of LRCLIB reads as a time-out, not as a provider failure', () => {
    const timeout = new DOMException('The operation timed out.', 'TimeoutError');
    const verdict = judgeSources(failed(timeout), [], false);
    expect(verdict.next).toEqual({ kind: 'fail', error: timeout });
    expect(failureView(timeout)).toEqual({
      syncState: 'LYRICS UNAVAILABLE',
      status: 'Lyrics lookup timed out. Use Retry lyrics.',
    });
  });
});

describe('recordView', () => {
  test.each([
    {
      name: 'an automatic LRCLIB line match ends with a blank',
      record: lrclibLine,
      manual: false,
      syncState: 'LRCLIB \u00b7 LINE SYNC',
      status: 'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording. ',
    },
    {
      name: 'a word-timed record picked by hand',
      record: amllWord,
      manual: true,
      syncState: 'AMLL TTML \u00b7 WORD TIMINGS',
      status:
        'Manually selected: Song \u00b7 Artist (3:20). Word timestamps available; untimed lines retain line sync. Timing may differ.',
    },
    {
      name: "LRCLIB's own words carry LRCLIB's label",
      record: lrclibWord,
      manual: false,
      syncState: 'LRCLIB \u00b7 WORD TIMINGS',
      status: 'Matched: Song \u00b7 Artist (3:20). Word timestamps available; untimed lines retain line sync. ',
    },
    {
      name: 'an instrumental record still says only line timing',
      record: lrclibInstrumental,
      manual: false,
      syncState: 'INSTRUMENTAL',
      status: 'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording. ',
    },
    {
      name: 'plain lyrics alone are scrolled by hand',
      record: lrclibPlain,
      manual: false,
      syncState: 'LYRICS \u00b7 MANUAL SCROLL',
      status: 'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording. ',
    },
    {
      name: 'a record with neither lines nor words to read',
      record: { ...lrclibPlain, plainLyrics: '  \n ' },
      manual: false,
      syncState: 'LYRICS UNAVAILABLE',
      status: 'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording. ',
    },
    {
      name: "LiriQo's line record shows its upstream",
      record: liriqoLine,
      manual: false,
      syncState: 'LiriQo \u00b7 Genius \u00b7 LINE SYNC',
      status: 'Matched: Song \u00b7 Artist (3:20). Only line timing available for this recording. ',
    },
  ])('$name', ({ record, manual, syncState, status }) => {
    const view = recordView(record, manual);
    expect({ syncState: view.syncState, status: view.status }).toEqual({ syncState, status });
  });

  test('takes the plain text and the lines the record shows', () => {
    expect(recordView(lrclibLine, false)).toMatchObject({
      plainLyrics: 'Hello world',
      lines: [{ time: 1, text: 'Hello world' }],
    });
    expect(recordView(amllWord, false).plainLyrics).toBe('');
  });
});

describe('texts', () => {
  test('recording options name the album and length, catalog options the provider', () => {
    expect(recordingOptionText({ ...lrclibOther, duration: 187.9 })).toBe('Song \u00b7 Artist \u00b7 Live Album (3:07)');
    expect(recordingOptionText({ ...lrclibLine, albumName: '' })).toBe('Song \u00b7 Artist \u00b7  (3:20)');
    expect(catalogOptionText(lrcmuxWord)).toBe('Song \u00b7 Artist \u00b7 lrcmux \u00b7 native words');
  });

  test('an appended message follows after one blank, even after a trailing one', () => {
    expect(appendedStatus('Matched. ', 'More.')).toBe('Matched.  More.');
  });

  test('failures read as the host text unchanged, else kind and message', () => {
    expect(failureView('Catalog requests busy').status).toBe(
      'Provider request failed; availability is unknown. Catalog requests busy',
    );
    expect(failureView(new TypeError('Failed to fetch')).status).toBe(
      'Provider request failed; availability is unknown. TypeError: Failed to fetch',
    );
  });

  test('settle turns a synchronous throw into a failure', async () => {
    const error = new Error('thrown at once');
    expect(
      await settle(() => {
        throw error;
      }),
    ).toEqual({ ok: false, error });
  });
});
