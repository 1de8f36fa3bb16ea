import type { LyricLine } from '../lyrics/model';

/** The GPU lyric stage as `createLyricStage` returns it. */
export interface LyricStage {
  render(
    lines: readonly LyricLine[],
    time: number,
    style: string,
    reducedMotion: boolean,
    colour: string,
    variationKey?: string,
    adaptive?: boolean,
  ): void;
  clear(): void;
  dispose(): void;
  /** The time of the entry drawn at a point of the viewport, when the stage draws one there. */
  timeAt?(clientX: number, clientY: number): number | undefined;
}

export type CreateLyricStage = (container: HTMLElement) => LyricStage;
