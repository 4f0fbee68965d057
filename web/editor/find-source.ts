// Where a query occurs in the Markdown source as the reader sees it: parts
// the page never shows as text (addresses, tags, fence languages, comments,
// reference definitions, image descriptions, formulas, footnote labels) do
// not count. Pure; the find dock maps the matches it shows onto these.
import { parser as baseParser, Emoji, GFM, Subscript, Superscript } from "@lezer/markdown";

const parser = baseParser.configure([GFM, Subscript, Superscript, Emoji]);

type Span = [number, number];

// Formulas as the engine reads them: $$…$$, $…$, \[…\] and \(…\).
const mathPattern = /\$\$[\s\S]+?\$\$|\$(?=\S)[^$\n]*?\S\$(?!\d)|\\\[[\s\S]+?\\\]|\\\([\s\S]+?\\\)/g;
const footnoteLabelPattern = /\[\^[^\]\s]+\](:)?/g;
const tagPattern = /<[^>]+>/g;
const wholeNodes = new Set(["HTMLTag", "CodeInfo", "CommentBlock", "LinkReference", "Image"]);
const codeNodes = new Set(["FencedCode", "CodeBlock", "InlineCode"]);

/** Source ranges whose text never shows on the page. */
export function hiddenSpans(source: string): Span[] {
  const spans: Span[] = [];
  const code: Span[] = [];
  parser.parse(source).iterate({
    enter(node) {
      const name = node.name;
      if (codeNodes.has(name)) code.push([node.from, node.to]);
      // A footnote definition reads like a reference definition; its text shows.
      if (name === "LinkReference" && source.startsWith("[^", node.from)) return false;
      if (wholeNodes.has(name)) {
        spans.push([node.from, node.to]);
        return false;
      }
      if (name === "URL") {
        const parent = node.node.parent?.name;
        if (parent === "Link" || parent === "Image") spans.push([node.from, node.to]);
      } else if (name === "HTMLBlock") {
        const text = source.slice(node.from, node.to);
        for (const m of text.matchAll(tagPattern)) spans.push([node.from + m.index, node.from + m.index + m[0].length]);
      }
      return undefined;
    },
  });
  const inCode = (from: number) => {
    const i = lastStartAtOrBefore(code, from);
    return i >= 0 && from < code[i][1];
  };
  for (const pattern of [mathPattern, footnoteLabelPattern]) {
    for (const m of source.matchAll(pattern)) {
      if (!inCode(m.index)) spans.push([m.index, m.index + m[0].length]);
    }
  }
  return spans;
}

/** Offsets of the query in the source (case ignored, no overlaps), hidden parts left out. */
export function sourceMatches(source: string, query: string): number[] {
  if (!query) return [];
  const text = source.toLowerCase();
  const q = query.toLowerCase();
  const hidden = mergeSpans(hiddenSpans(source));
  const out: number[] = [];
  let h = 0;
  let at = text.indexOf(q);
  while (at !== -1) {
    const end = at + q.length;
    // Matches come in order: skip spans that end before this one.
    while (h < hidden.length && hidden[h][1] <= at) h++;
    if (!(h < hidden.length && hidden[h][0] < end)) out.push(at);
    at = text.indexOf(q, end);
  }
  return out;
}

/** Spans sorted and joined where they overlap. */
function mergeSpans(spans: Span[]): Span[] {
  const sorted = [...spans].sort((a, b) => a[0] - b[0]);
  const out: Span[] = [];
  for (const [a, b] of sorted) {
    const last = out[out.length - 1];
    if (last && a <= last[1]) last[1] = Math.max(last[1], b);
    else out.push([a, b]);
  }
  return out;
}

/** Index of the last span (sorted by start) starting at or before `pos`, or -1. */
function lastStartAtOrBefore(spans: readonly Span[], pos: number): number {
  let lo = 0;
  let hi = spans.length - 1;
  let found = -1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (spans[mid][0] <= pos) {
      found = mid;
      lo = mid + 1;
    } else hi = mid - 1;
  }
  return found;
}

/** Index of the first offset at or after `pos`. */
function firstAtOrAfter(sorted: readonly number[], pos: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < pos) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Character range of source lines [start, end). */
export function lineRange(lines: readonly string[], start: number, end: number): Span {
  return lineRanges(lines)(start, end);
}

/** `lineRange` for many ranges of the same lines: the line offsets are summed once. */
export function lineRanges(lines: readonly string[]): (start: number, end: number) => Span {
  const starts = [0];
  for (const line of lines) starts.push(starts[starts.length - 1] + line.length + 1);
  const at = (line: number) => starts[Math.max(0, Math.min(line, lines.length))];
  return (start, end) => {
    const from = at(start);
    return [from, Math.max(from, at(Math.max(start, end)) - (end > start ? 1 : 0))];
  };
}

/**
 * The source offsets behind chosen rendered matches. Each rendered match
 * names the source range it was shown from; the n-th match shown from a range
 * is that range's n-th source occurrence (its last one when there are fewer).
 */
export function offsetsFor(
  source: string,
  query: string,
  places: readonly Span[],
  chosen: readonly number[],
): number[] {
  const all = sourceMatches(source, query);
  const rank: number[] = [];
  const seen = new Map<string, number>();
  for (const [from, to] of places) {
    const key = `${from}:${to}`;
    const n = seen.get(key) ?? 0;
    rank.push(n);
    seen.set(key, n + 1);
  }
  const out = new Set<number>();
  for (const i of chosen) {
    const place = places[i];
    if (!place) continue;
    const first = firstAtOrAfter(all, place[0]);
    let last = firstAtOrAfter(all, place[1] - query.length + 1);
    if (last <= first) continue;
    last = Math.min(last, first + rank[i] + 1);
    out.add(all[last - 1]);
  }
  return [...out].sort((a, b) => a - b);
}

/** The source with the query's length at every offset replaced, last first. */
export function replaceAt(source: string, offsets: readonly number[], length: number, replacement: string): string {
  let out = source;
  for (const at of [...offsets].sort((a, b) => b - a)) out = out.slice(0, at) + replacement + out.slice(at + length);
  return out;
}
