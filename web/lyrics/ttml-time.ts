const OFFSET_MS = /^(\d+(?:\.\d+)?)ms$/;
const OFFSET_S = /^(\d+(?:\.\d+)?)s$/;
const CLOCK = /^(\d+)((?::\d{2}){0,2})(?:\.(\d+))?$/;

/** Seconds for a TTML time expression, or NaN for anything it does not read. */
export function parseTtmlTime(value: string | null | undefined): number {
  if (value === null || value === undefined || value === '') return Number.NaN;
  const ms = OFFSET_MS.exec(value);
  if (ms) return Number(ms[1]) / 1000;
  const s = OFFSET_S.exec(value);
  if (s) return Number(s[1]);
  const clock = CLOCK.exec(value);
  if (!clock) return Number.NaN;
  const [, first = '', rest = '', digits] = clock;
  let seconds = Number(first);
  for (const part of rest.split(':').slice(1)) seconds = seconds * 60 + Number(part);
  return digits === undefined ? seconds : seconds + Number(`0.${digits}`);
}
