// Where a query occurs in the Markdown source as the reader sees it: parts
// the page never shows as text (addresses, tags, fence languages, comments,
// reference definitions, image descriptions, formulas, footnote labels,
// markup characters) do not count. Pure. The work comes in steps (see
// find-text.ts), so a long text is searched between frames; the plain
// functions here run the same steps to the end.
import { parser as baseParser, Emoji, GFM, Subscript, Superscript } from "@lezer/markdown";
import { TreeFragment, type Tree } from "@lezer/common";

const parser = baseParser.configure([GFM, Subscript, Superscript, Emoji]);

export type Span = [number, number];

// Formulas as the engine reads them: $$…$$, $…$, \[…\] and \(…\).
const mathPattern = /\$\$[\s\S]+?\$\$|\$(?=\S)[^$\n]*?\S\$(?!\d)|\\\[[\s\S]+?\\\]|\\\([\s\S]+?\\\)/g;
const footnoteLabelPattern = /\[\^[^\]\s]+\](:)?/g;
const tagPattern = /<[^>]+>/g;
const wholeNodes = new Set(["HTMLTag", "CodeInfo", "CommentBlock", "LinkReference", "Image", "Entity", "Emoji", "LinkTitle", "LinkLabel"]);
// Markup the page draws as something other than these characters (or not at all).
const markNodes = new Set([
  "HeaderMark", "EmphasisMark", "CodeMark", "LinkMark", "QuoteMark", "ListMark", "TableDelimiter",
  "StrikethroughMark", "SubscriptMark", "SuperscriptMark", "TaskMarker", "HorizontalRule", "HardBreak",
]);
const codeNodes = new Set(["FencedCode", "CodeBlock", "InlineCode"]);

/** Steps yield now and then; the value is only a pause. */
export type Steps<T> = Generator<void, T, void>;

/** Runs steps to their end at once. */
export function runAll<T>(steps: Steps<T>): T {
  for (;;) {
    const r = steps.next();
    if (r.done) return r.value;
  }
}

/** The text lower-cased letter by letter, so offsets stay those of the source. */
export function foldCase(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let out = "";
  for (const ch of text) {
    const l = ch.toLowerCase();
    out += l.length === ch.length ? l : ch;
  }
  return out;
}

/** The parse tree of `source`, reusing an earlier text's tree for what an edit left alone. */
export function* parseSteps(source: string, before?: { source: string; tree: Tree }): Steps<Tree> {
  let fragments: readonly TreeFragment[] | undefined;
  if (before) {
    const a = before.source;
    const limit = Math.min(a.length, source.length);
    let head = 0;
    while (head < limit && a.charCodeAt(head) === source.charCodeAt(head)) {
      head++;
      if ((head & 0xfffff) === 0) yield;
    }
    let tail = 0;
    while (tail < limit - head && a.charCodeAt(a.length - 1 - tail) === source.charCodeAt(source.length - 1 - tail)) {
      tail++;
      if ((tail & 0xfffff) === 0) yield;
    }
    const change = { fromA: head, toA: a.length - tail, fromB: head, toB: source.length - tail };
    fragments = TreeFragment.applyChanges(TreeFragment.addTree(before.tree), [change]);
  }
  const parse = parser.startParse(source, fragments);
  for (;;) {
    const tree = parse.advance();
    if (tree) return tree;
    yield;
  }
}

/** Sorted, joined source ranges whose text never shows on the page. */
export function* hiddenSteps(source: string, tree: Tree): Steps<Span[]> {
  const spans: Span[] = [];
  const code: Span[] = [];
  const cursor = tree.cursor();
  let n = 0;
  for (;;) {
    const name = cursor.name;
    const from = cursor.from;
    const to = cursor.to;
    let enter = true;
    if (codeNodes.has(name)) code.push([from, to]);
    // A footnote definition reads like a reference definition; its text shows.
    if (name === "LinkReference" && source.startsWith("[^", from)) enter = false;
    else if (wholeNodes.has(name) || markNodes.has(name)) {
      spans.push([from, to]);
      enter = false;
    } else if (name === "Escape") {
      spans.push([from, from + 1]);
      enter = false;
    } else if (name === "URL") {
      const parent = cursor.node.parent?.name;
      if (parent === "Link" || parent === "Image") spans.push([from, to]);
    } else if (name === "HTMLBlock") {
      const text = source.slice(from, to);
      for (const m of text.matchAll(tagPattern)) spans.push([from + m.index, from + m.index + m[0].length]);
    }
    if (!cursor.next(enter)) break;
    if ((++n & 0xfff) === 0) yield;
  }
  const inCode = (at: number) => {
    const i = lastStartAtOrBefore(code, at);
    return i >= 0 && at < code[i][1];
  };
  const lists = [spans];
  for (const pattern of [mathPattern, footnoteLabelPattern]) {
    const found: Span[] = [];
    pattern.lastIndex = 0;
    for (let m = pattern.exec(source); m; m = pattern.exec(source)) {
      if (!inCode(m.index)) found.push([m.index, m.index + m[0].length]);
      if ((++n & 0xfff) === 0) yield;
    }
    lists.push(found);
  }
  yield;
  // Each list comes in order already: merged, not sorted again.
  return mergeSpans(mergeSorted(mergeSorted(lists[0], lists[1]), lists[2]));
}

/** Two lists of spans, each sorted by start, as one. */
function mergeSorted(a: Span[], b: Span[]): Span[] {
  if (b.length === 0) return a;
  if (a.length === 0) return b;
  const out: Span[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) out.push(j >= b.length || (i < a.length && a[i][0] <= b[j][0]) ? a[i++] : b[j++]);
  return out;
}

/** Source ranges whose text never shows on the page. */
export function hiddenSpans(source: string): Span[] {
  return runAll(hiddenSteps(source, runAll(parseSteps(source))));
}

/**
 * Offsets of the folded query in the folded text (no overlaps), leaving out
 * occurrences that touch a hidden range.
 */
export function* matchSteps(folded: string, query: string, hidden: readonly Span[]): Steps<number[]> {
  const out: number[] = [];
  if (!query) return out;
  let h = 0;
  let n = 0;
  let at = folded.indexOf(query);
  while (at !== -1) {
    const end = at + query.length;
    // Matches come in order: skip ranges that end before this one.
    while (h < hidden.length && hidden[h][1] <= at) h++;
    if (!(h < hidden.length && hidden[h][0] < end)) out.push(at);
    at = folded.indexOf(query, end);
    if ((++n & 0x1fff) === 0) yield;
  }
  return out;
}

/** Offsets of the query in the source (case ignored, no overlaps), hidden parts left out. */
export function sourceMatches(source: string, query: string): number[] {
  if (!query) return [];
  return runAll(matchSteps(foldCase(source), foldCase(query), hiddenSpans(source)));
}

/** Spans sorted and joined where they overlap. */
function mergeSpans(spans: Span[]): Span[] {
  let sorted = true;
  for (let i = 1; i < spans.length && sorted; i++) sorted = spans[i - 1][0] <= spans[i][0];
  if (!sorted) spans.sort((a, b) => a[0] - b[0]);
  const out: Span[] = [];
  for (const [a, b] of spans) {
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
export function firstAtOrAfter(sorted: readonly number[], pos: number): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < pos) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The source with the query's length at every offset replaced, in one pass. */
export function replaceAt(source: string, offsets: readonly number[], length: number, replacement: string): string {
  const sorted = [...offsets].sort((a, b) => a - b);
  const parts: string[] = [];
  let from = 0;
  for (const at of sorted) {
    if (at < from) continue;
    parts.push(source.slice(from, at), replacement);
    from = at + length;
  }
  parts.push(source.slice(from));
  return parts.join("");
}
