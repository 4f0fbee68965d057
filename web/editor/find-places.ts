// Where on the page a match found in the source shows: the rendered block it
// lies in (a footnote's text shows in the footnotes block at the end), and
// its rank among the matches of that place, which picks the same match
// among those the block shows. Pure.
import { firstAtOrAfter } from "./find-source";

export interface PlaceBlock {
  kind: string;
  start: number;
  end: number;
}

export interface PlaceNote {
  definition: string | null;
  definitionLine: number | null;
}

export interface MatchPlace {
  /** data-line of the rendered block that shows it. */
  line: number;
  /** Index of the footnote item it shows in, else -1. */
  footnote: number;
  /** Source range of the place (block or footnote definition). */
  from: number;
  to: number;
}

/** Start offset of each line of `source`. */
export function lineStarts(source: string): number[] {
  const starts = [0];
  for (let at = source.indexOf("\n"); at !== -1; at = source.indexOf("\n", at + 1)) starts.push(at + 1);
  return starts;
}

function lineOf(starts: readonly number[], offset: number): number {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid] <= offset) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** The lines a footnote definition spans: its line and the indented lines after it. */
function definitionEnd(source: string, starts: readonly number[], line: number): number {
  const text = (l: number) => source.slice(starts[l], l + 1 < starts.length ? starts[l + 1] - 1 : source.length);
  const indented = (l: number) => l < starts.length && /^( {4}|\t)/.test(text(l));
  let end = line + 1;
  while (end < starts.length && (indented(end) || (text(end).trim() === "" && indented(end + 1)))) end++;
  return end;
}

/**
 * Maps source offsets to the places that show them, for one text and its
 * parsed blocks (in line order) and footnotes.
 */
export function placesOf(source: string, blocks: readonly PlaceBlock[], notes: readonly PlaceNote[]) {
  const starts = lineStarts(source);
  const offsetOf = (line: number) => (line >= starts.length ? source.length : starts[Math.max(0, line)]);
  const defined = notes.filter((n) => n.definition !== null && n.definitionLine !== null);
  const noteRanges = defined.map((n) => [n.definitionLine!, definitionEnd(source, starts, n.definitionLine!)] as const);
  const footnotes = blocks.find((b) => b.kind === "footnotes");

  const blockAt = (line: number): PlaceBlock | null => {
    let lo = 0;
    let hi = blocks.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (blocks[mid].end > line) hi = mid;
      else lo = mid + 1;
    }
    const b = blocks[lo];
    return b && b.start <= line ? b : null;
  };

  /** The place of the match at `offset`, or null where no block shows it. */
  const place = (offset: number): MatchPlace | null => {
    const line = lineOf(starts, offset);
    if (footnotes) {
      const k = noteRanges.findIndex(([a, b]) => line >= a && line < b);
      if (k >= 0) return { line: footnotes.start, footnote: k, from: offsetOf(noteRanges[k][0]), to: offsetOf(noteRanges[k][1]) };
    }
    const b = blockAt(line);
    if (!b || b.kind === "definitions") return null;
    return { line: b.start, footnote: -1, from: offsetOf(b.start), to: offsetOf(b.end) };
  };

  /** How many of the sorted `offsets` lie in [from, to), and the rank of `offset` among them. */
  const rankIn = (offsets: readonly number[], from: number, to: number, offset: number) => {
    const first = firstAtOrAfter(offsets, from);
    return { count: firstAtOrAfter(offsets, to) - first, rank: firstAtOrAfter(offsets, offset) - first };
  };

  /** Source range of the block starting at `line`, or null. */
  const blockRange = (line: number): [number, number] | null => {
    const b = blockAt(line);
    return b && b.start === line ? [offsetOf(b.start), offsetOf(b.end)] : null;
  };

  /** Source range of the k-th footnote item's definition, or null. */
  const noteRange = (k: number): [number, number] | null => {
    const r = noteRanges[k];
    return r ? [offsetOf(r[0]), offsetOf(r[1])] : null;
  };

  return { place, rankIn, blockRange, noteRange };
}

export type Places = ReturnType<typeof placesOf>;
