/**
 * The recordings a run offers in `#lyric-matches`: the list behind the
 * options, the options themselves and the label that shows them.
 */
import type { LyricRecord } from '../../lyrics/model';
import { isCatalogRecordId } from '../../lyrics/source-ids';
import type { PageElements } from '../page/page-elements';
import { RECORDING_PROMPT, catalogOptionText, recordingOptionText } from './lookup-outcome';

type ChooserElements = Pick<PageElements, 'lyricMatches' | 'matchLabel'>;

export class RecordingChooser {
  private recordings: LyricRecord[] = [];

  constructor(private readonly elements: ChooserElements) {}

  /** No recordings and a hidden chooser; the old options stay until the next offer, but pick nothing. */
  forget(): void {
    this.recordings = [];
    this.elements.matchLabel.hidden = true;
  }

  offer(recordings: readonly LyricRecord[]): void {
    this.recordings = [...recordings];
    this.elements.lyricMatches.replaceChildren(
      this.option(RECORDING_PROMPT, ''),
      ...this.recordings.map((record) => this.option(recordingOptionText(record), String(record.id))),
    );
    this.elements.matchLabel.hidden = this.recordings.length === 0;
  }

  /** A catalog's record leads the list, but its option goes after all the others. */
  addCatalogRecord(record: LyricRecord): void {
    this.recordings = [record, ...this.recordings];
    this.elements.lyricMatches.append(this.option(catalogOptionText(record), String(record.id)));
    this.elements.matchLabel.hidden = false;
  }

  /** Recordings kept in the lyric library: the catalogs' records go after the others again, as a run adds them. */
  restore(recordings: readonly LyricRecord[]): void {
    const catalog = recordings.filter((record) => isCatalogRecordId(record.id));
    this.offer(recordings.filter((record) => !isCatalogRecordId(record.id)));
    for (const record of catalog.reverse()) this.addCatalogRecord(record);
  }

  /** The recordings in their order: a catalog's record first. */
  list(): readonly LyricRecord[] {
    return this.recordings;
  }

  select(record: LyricRecord): void {
    this.elements.lyricMatches.value = String(record.id);
  }

  /** The recording an option's value stands for; none for the prompt. */
  find(value: string): LyricRecord | undefined {
    return this.recordings.find((record) => String(record.id) === value);
  }

  private option(text: string, value: string): HTMLOptionElement {
    const made = this.elements.lyricMatches.ownerDocument.createElement('option');
    made.textContent = text;
    made.value = value;
    return made;
  }
}
