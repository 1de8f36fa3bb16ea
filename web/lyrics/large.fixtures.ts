/**
 * Large lyric texts near the 2,000,000-character cap, built the same way for
 * the size tests and the benchmarks.
 */

function clock(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const rest = seconds - minutes * 60;
  return `${String(minutes).padStart(2, '0')}:${rest.toFixed(2).padStart(5, '0')}`;
}

/** Enhanced LRC just under `limit` characters; returns the text and its line count. */
export function largeLrc(limit = 2_000_000): { text: string; lines: number } {
  const parts: string[] = ['[ar:Bench]', '[ti:Large]'];
  let length = parts.join('\n').length;
  let lines = 0;
  for (;;) {
    const t = lines * 0.5;
    const line =
      `[${clock(t)}]<${clock(t)}>Some <${clock(t + 0.1)}>words <${clock(t + 0.2)}>to <${clock(t + 0.3)}>sing ${lines}<${clock(t + 0.4)}>`;
    if (length + 1 + line.length > limit) break;
    parts.push(line);
    length += 1 + line.length;
    lines += 1;
  }
  return { text: parts.join('\n'), lines };
}

/** Word-timed TTML just under `limit` characters. */
export function largeTtml(limit = 2_000_000): { text: string; lines: number } {
  const head =
    '<?xml version="1.0" encoding="UTF-8"?><tt xmlns="http://www.w3.org/ns/ttml" xmlns:ttm="http://www.w3.org/ns/ttml#metadata"><body dur="99999s"><div>';
  const tail = '</div></body></tt>';
  const parts: string[] = [head];
  let length = head.length + tail.length;
  let lines = 0;
  for (;;) {
    const t = lines * 2;
    const p =
      `<p begin="${t}s" end="${t + 2}s">` +
      `<span begin="${t}s" end="${t + 0.5}s">Hel</span><span begin="${t + 0.5}s" end="${t + 1}s">lo</span> ` +
      `<span begin="${t + 1}s" end="${t + 1.5}s">line</span> <span begin="${t + 1.5}s" end="${t + 2}s">${lines}</span>` +
      `<span ttm:role="x-translation" begin="${t}s" end="${t + 2}s">translated</span></p>`;
    if (length + p.length > limit) break;
    parts.push(p);
    length += p.length;
    lines += 1;
  }
  parts.push(tail);
  return { text: parts.join(''), lines };
}

/** A Lyricsfile with `count` word-timed lines, one flow mapping each. */
export function largeLyricsfile(count = 10_000): { text: string; lines: number } {
  const parts = ['version: "1.0"', 'lines:'];
  for (let i = 0; i < count; i += 1) {
    const s = i * 100;
    parts.push(
      `  - {text: "word ${i} end", start_ms: ${s}, end_ms: ${s + 90}, words: [` +
        `{text: "word ", start_ms: ${s}}, ` +
        `{text: "${i} ", start_ms: ${s + 30}}, ` +
        `{text: "end", start_ms: ${s + 60}, end_ms: ${s + 90}}]}`,
    );
  }
  return { text: `${parts.join('\n')}\n`, lines: count };
}
