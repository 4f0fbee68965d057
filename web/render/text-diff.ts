// Lengths of the common head and tail of two texts, compared a chunk at a
// time: the engine compares equal-length slices natively, so a two-megabyte
// draft costs a fraction of a millisecond rather than a character loop.

const CHUNK = 4096;

/** Number of leading UTF-16 units `a` and `b` share. */
export function commonPrefixLength(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i < n) {
    const k = Math.min(CHUNK, n - i);
    if (a.slice(i, i + k) !== b.slice(i, i + k)) break;
    i += k;
  }
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  return i;
}

/** Number of trailing UTF-16 units `a` and `b` share, at most `limit`. */
export function commonSuffixLength(a: string, b: string, limit = Math.min(a.length, b.length)): number {
  const n = Math.min(limit, a.length, b.length);
  let i = 0;
  while (i < n) {
    const k = Math.min(CHUNK, n - i);
    if (a.slice(a.length - i - k, a.length - i) !== b.slice(b.length - i - k, b.length - i)) break;
    i += k;
  }
  while (i < n && a.charCodeAt(a.length - 1 - i) === b.charCodeAt(b.length - 1 - i)) i++;
  return i;
}

/**
 * A copy of `s` that shares no storage with a longer string. Engines answer a
 * slice of a long string as a view that keeps the whole string alive, so a
 * line or an edit kept across edits would pin every draft it was cut from;
 * slicing a fresh concatenation copies the characters instead.
 */
export function detached(s: string): string {
  return s.length === 0 ? "" : (" " + s).slice(1);
}

/** How a text's lines changed: lines [start, oldEnd) of the old text became `middle`. */
export interface LineChange {
  /** First changed line. */
  start: number;
  /** End of the changed lines in the old text (exclusive). */
  oldEnd: number;
  /** The new text's lines in their place (at least one). */
  middle: string[];
  /** New line count minus old. */
  delta: number;
  /** All lines of the new text. */
  lines: string[];
}

/**
 * The change from `old` (split into `oldLines`) to `source` in whole lines:
 * the unchanged head and tail are compared a chunk at a time, and only the
 * lines between them are split again.
 */
export function lineChange(old: string, oldLines: readonly string[], source: string): LineChange {
  // The parse and the check ask about the same edit one after the other.
  if (last && last.old === old && last.source === source && last.oldLines.length === oldLines.length) return last.change;
  const change = computeLineChange(old, oldLines, source);
  last = { old, source, oldLines, change };
  return change;
}

let last: { old: string; source: string; oldLines: readonly string[]; change: LineChange } | null = null;

function computeLineChange(old: string, oldLines: readonly string[], source: string): LineChange {
  const L = oldLines.length;
  const cp = commonPrefixLength(old, source);
  let p = 0;
  let head = 0;
  while (p < L - 1 && head + oldLines[p].length + 1 <= cp) head += oldLines[p++].length + 1;
  const cs = commonSuffixLength(old, source, Math.min(old.length, source.length) - head);
  let s = 0;
  let tail = 0;
  while (p + s < L - 1 && tail + oldLines[L - 1 - s].length + 1 <= cs) tail += oldLines[L - 1 - s++].length + 1;
  // The kept lines outlive this source; cut from a copy, they do not keep it.
  const middle = detached(source.slice(head, source.length - tail)).split("\n");
  const oldEnd = L - s;
  return {
    start: p,
    oldEnd,
    middle,
    delta: p + middle.length - oldEnd,
    lines: oldLines.slice(0, p).concat(middle, oldLines.slice(oldEnd)),
  };
}
