// Line arithmetic on a whole source without splitting it: splitting a 2 MB
// draft into its lines costs tens of thousands of strings on every commit,
// where an edit needs a few lines and two offsets.

/** Offset at which line `n` starts; the text's length plus one past the last line. */
export function lineStart(source: string, n: number): number {
  let at = 0;
  for (let i = 0; i < n; i++) {
    const next = source.indexOf("\n", at);
    if (next < 0) return source.length + 1;
    at = next + 1;
  }
  return at;
}

/** Number of lines, as `source.split("\n").length` counts them. */
export function lineCount(source: string): number {
  let count = 1;
  for (let at = source.indexOf("\n"); at >= 0; at = source.indexOf("\n", at + 1)) count++;
  return count;
}

/** Line `n` of the source, or undefined past its end (as `source.split("\n")[n]`). */
export function lineAt(source: string, n: number): string | undefined {
  if (n < 0) return undefined;
  const from = lineStart(source, n);
  if (from > source.length) return undefined;
  const end = source.indexOf("\n", from);
  return source.slice(from, end < 0 ? source.length : end);
}

/** Lines [start, end) joined, as `source.split("\n").slice(start, end).join("\n")`. */
export function sliceLines(source: string, start: number, end: number): string {
  if (end <= start) return "";
  const from = lineStart(source, Math.max(0, start));
  if (from > source.length) return "";
  let to = from;
  for (let i = Math.max(0, start); i < end; i++) {
    const next = source.indexOf("\n", to);
    if (next < 0) return source.slice(from);
    to = next + 1;
  }
  return source.slice(from, to - 1);
}

/**
 * The source with lines [start, end) replaced by the lines of `text` (empty
 * text deletes), exactly as splicing the split lines and joining them again.
 */
export function replaceLines(source: string, start: number, end: number, text: string): string {
  return spliceLines(source, start, end, text).text;
}

/**
 * `replaceLines` with the change in the number of lines. The text is read
 * only as far as line `end`: an edit near the top of a long document costs
 * its own lines, not a count of all of them.
 */
export function spliceLines(source: string, start: number, end: number, text: string): { text: string; delta: number } {
  const s = Math.max(0, start);
  const inserted = text === "" ? 0 : lineCount(text);
  // Offset of line s; when the text has fewer lines, they are all kept and the text goes after them.
  let at = 0;
  for (let line = 0; line < s; line++) {
    const next = source.indexOf("\n", at);
    if (next < 0) return { text: text === "" ? source : `${source}\n${text}`, delta: inserted };
    at = next + 1;
  }
  // Offset of line e, or -1 when the range runs to the end of the text (`total` lines).
  const e = s + Math.max(0, end - start);
  let to = at;
  let total = -1;
  for (let line = s; line < e; line++) {
    const next = source.indexOf("\n", to);
    if (next < 0) {
      total = line + 1;
      to = -1;
      break;
    }
    to = next + 1;
  }
  const pieces: string[] = [];
  if (s > 0) pieces.push(source.slice(0, at - 1));
  if (text !== "") pieces.push(text);
  if (to >= 0) pieces.push(source.slice(to));
  // Lines after = s + inserted + (total - e'), where e' is e cut at the end of the text; "" still is one line.
  const removed = (to >= 0 ? e : total) - s;
  const delta = pieces.length === 0 ? 1 - total : inserted - removed;
  return { text: pieces.join("\n"), delta };
}

// A long text's lines split ahead of need, a piece at a time between frames
// (the repair of a long draft does so as it finishes), so the parse that
// takes the text over does not split it all in one task.
let split: { text: string; lines: string[] } | null = null;

/** Hands over `lines`, equal to `text.split("\n")`, to the next `splitLines(text)`. */
export function rememberLines(text: string, lines: string[]): void {
  split = { text, lines };
}

/** `text.split("\n")`, taken over from `rememberLines` when that split it already. */
export function splitLines(text: string): string[] {
  const known = split;
  if (known && known.text.length === text.length && known.text === text) {
    split = null;
    return known.lines;
  }
  return text.split("\n");
}
