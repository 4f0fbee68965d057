/**
 * Line scanners of the document check. Every scanner here runs in time linear
 * in the line: drafts arrive with 100,000-character lines of repeated "![a](",
 * "[^" or "|---", and a backtracking pattern would stall the page on them.
 */

/** Character ranges [start, end) inside one line. */
export type Range = [number, number];

/** JavaScript's \s: the space, tab and every other Unicode space or line break. */
export function isSpace(ch: string | undefined): boolean {
  return ch !== undefined && isSpaceCode(ch.charCodeAt(0));
}

export function isBlank(line: string): boolean {
  for (let i = 0; i < line.length; i++) if (!isSpace(line[i])) return false;
  return true;
}

export interface FenceLine {
  /** Leading white space and block-quote markers. */
  prefix: string;
  char: "`" | "~";
  len: number;
  /** Rest of the line after the run, trimmed. */
  info: string;
}

/** Length of a list marker and the one space or tab after it at `i` ("- ", "12. "), or 0. */
function listMarkerAt(line: string, i: number): number {
  const ch = line[i];
  const gap = (at: number) => line[at] === " " || line[at] === "\t";
  if ((ch === "-" || ch === "*" || ch === "+") && gap(i + 1)) return 2;
  let j = i;
  while (j < line.length && j - i < 9 && line[j] >= "0" && line[j] <= "9") j++;
  if (j > i && (line[j] === "." || line[j] === ")") && gap(j + 1)) return j - i + 2;
  return 0;
}

/** Where a line's content starts after white space, quote markers and list markers, and whether a list marker stood there. */
function containerPrefix(line: string): { end: number; hasMarker: boolean } {
  let i = 0;
  let hasMarker = false;
  for (;;) {
    let k = i;
    while (k < line.length && isSpace(line[k])) k++;
    if (line[k] === ">") {
      i = k + 1;
      continue;
    }
    const marker = listMarkerAt(line, k);
    if (marker > 0) {
      hasMarker = true;
      i = k + marker;
      continue;
    }
    return { end: k, hasMarker };
  }
}

/**
 * A fence line, or null. The prefix holds white space (any indentation),
 * block-quote markers and list markers, so "> ```" and "- ```" are fence lines.
 */
export function parseFenceLine(line: string): FenceLine | null {
  const i = containerPrefix(line).end;
  const ch = line[i];
  if (ch !== "`" && ch !== "~") return null;
  let j = i;
  while (line[j] === ch) j++;
  const len = j - i;
  if (len < 3) return null;
  const info = line.slice(j).trim();
  if (ch === "`" && info.includes("`")) return null;
  return { prefix: line.slice(0, i), char: ch, len, info };
}

/** Block-quote depth of a line and the index after its last leading ">". */
export function quoteMarkers(line: string): { depth: number; end: number } {
  let depth = 0;
  let end = 0;
  for (let i = 0; ; ) {
    let k = i;
    while (k < line.length && isSpace(line[k])) k++;
    if (line[k] !== ">") return { depth, end };
    depth++;
    i = end = k + 1;
  }
}

/** Columns of leading white space, tabs to the next multiple of four. */
export function indentWidth(text: string): number {
  let w = 0;
  for (const ch of text) {
    if (ch === " ") w++;
    else if (ch === "\t") w += 4 - (w % 4);
    else break;
  }
  return w;
}

/**
 * The container a fence opens in: the block quote of its markers and the list
 * item whose marker stands on the opener line. A fence cannot reach past it,
 * so `leaves` tells the first line that ends it.
 */
export function fenceContainer(opener: string, fence: FenceLine): (line: string) => boolean {
  const quote = quoteMarkers(opener);
  const inner = fence.prefix.slice(quote.end);
  const hasMarker = inner.trim() !== "";
  const column = hasMarker ? indentWidth(inner.replace(/[^\t]/g, " ")) : -1;
  if (quote.depth === 0 && column < 0) return () => false;
  return (line) => {
    const q = quoteMarkers(line);
    if (q.depth < quote.depth) return true;
    if (column < 0) return false;
    const rest = line.slice(q.end);
    return rest.trim() !== "" && indentWidth(rest) < column;
  };
}

/** The prefix of a closing line: quote markers kept, list markers turned into spaces. */
export function closingPrefix(opener: string, fence: FenceLine): string {
  const quote = quoteMarkers(opener);
  return fence.prefix.slice(0, quote.end) + fence.prefix.slice(quote.end).replace(/[^\s]/g, " ");
}

const thematicBreak = /^ {0,3}(?:(?:-[ \t]*){3,}|(?:\*[ \t]*){3,}|(?:_[ \t]*){3,})$/;
const htmlBlockStart = /^ {0,3}<[A-Za-z/!?]/;

/**
 * Whether the line opens a block that ends a table body in the renderer: a
 * quote, heading, fence, list item, thematic break or HTML block, or an
 * indentation of four columns (code).
 */
export function endsTableBody(line: string): boolean {
  let i = 0;
  let width = 0;
  while (line[i] === " " || line[i] === "\t") {
    width += line[i] === "\t" ? 4 - (width % 4) : 1;
    i++;
  }
  if (width >= 4) return true;
  const ch = line[i];
  if (ch === ">") return true;
  if (ch === "#") {
    let j = i;
    while (line[j] === "#") j++;
    if (j - i <= 6 && (j === line.length || line[j] === " " || line[j] === "\t")) return true;
  }
  if (ch === "<" && htmlBlockStart.test(line)) return true;
  if ((ch === "`" || ch === "~") && line.startsWith(ch.repeat(3), i)) return true;
  if (ch === "-" || ch === "*" || ch === "+" || ch === "_") {
    if (ch !== "_" && (i + 1 === line.length || line[i + 1] === " " || line[i + 1] === "\t")) return true;
    if (!line.includes("|") && thematicBreak.test(line)) return true;
  }
  if (ch !== undefined && ch >= "0" && ch <= "9") {
    let j = i;
    while (j < line.length && j - i < 9 && line[j] >= "0" && line[j] <= "9") j++;
    if ((line[j] === "." || line[j] === ")") && (j + 1 === line.length || line[j + 1] === " " || line[j + 1] === "\t")) return true;
  }
  return false;
}

/** `^#{1,6}\s` without a pattern engine. */
export function isHeadingLine(line: string): boolean {
  let i = 0;
  while (i < line.length && line[i] === "#") i++;
  return i >= 1 && i <= 6 && isSpace(line[i]);
}

/**
 * A table divider row: optional outer pipes around one or more cells of an
 * optional colon, hyphens and an optional colon, each between optional white
 * space. Read character by character: a pattern backtracks quadratically on
 * long runs of spaces, and splitting a long row makes a string per cell.
 */
export function isDividerRow(line: string): boolean {
  let start = 0;
  let end = line.length;
  while (start < end && isSpaceCode(line.charCodeAt(start))) start++;
  while (end > start && isSpaceCode(line.charCodeAt(end - 1))) end--;
  if (start < end && line.charCodeAt(start) === 124) start++;
  if (end > start && line.charCodeAt(end - 1) === 124) end--;
  if (start === end) return false;
  // Per cell: 0 before anything, 1 after a leading colon, 2 in the hyphens,
  // 3 after the closing colon or the white space after the hyphens.
  let state = 0;
  for (let i = start; i <= end; i++) {
    const c = i === end ? 124 : line.charCodeAt(i);
    if (c === 124) {
      if (state < 2) return false;
      state = 0;
    } else if (c === 45) {
      if (state === 3) return false;
      state = 2;
    } else if (c === 58) {
      if (state === 0) state = 1;
      else if (state === 2) state = 3;
      else return false;
    } else if (isSpaceCode(c)) {
      if (state === 1) return false;
      if (state === 2) state = 3;
    } else {
      return false;
    }
  }
  return true;
}

/**
 * The cells a table row holds, counted as `splitTableRow` splits them (outer
 * pipes dropped, "\|" kept in its cell), and how many are left once empty
 * cells past the first `h` are dropped from its end, as the renderer does;
 * without making a string per cell.
 */
export function tableRowWidth(line: string, h: number): { count: number; withText: number } {
  let start = 0;
  let end = line.length;
  while (start < end && isSpaceCode(line.charCodeAt(start))) start++;
  while (end > start && isSpaceCode(line.charCodeAt(end - 1))) end--;
  if (start < end && line.charCodeAt(start) === 124) start++;
  if (end > start && line.charCodeAt(end - 1) === 124 && !(end - 2 >= start && line.charCodeAt(end - 2) === 92)) end--;
  let cell = 0;
  let lastText = -1;
  let text = false;
  for (let i = start; i < end; i++) {
    const c = line.charCodeAt(i);
    if (c === 92 && i + 1 < end && line.charCodeAt(i + 1) === 124) {
      text = true;
      i++;
    } else if (c === 124) {
      if (text) lastText = cell;
      cell++;
      text = false;
    } else if (!text && !isSpaceCode(c)) {
      text = true;
    }
  }
  if (text) lastText = cell;
  const count = cell + 1;
  return { count, withText: count <= h ? count : Math.max(h, lastText + 1) };
}

/**
 * The line with every inline code span replaced by spaces, so positions stay
 * put. A span opens at a run of backticks and closes at the next run of the
 * same length; a run with no partner is ordinary text.
 */
export function blankCodeSpans(line: string): string {
  if (!line.includes("`")) return line;
  const runPos: number[] = [];
  const runLen: number[] = [];
  for (let i = line.indexOf("`"); i !== -1; ) {
    let j = i;
    while (line.charCodeAt(j) === 96) j++;
    runPos.push(i);
    runLen.push(j - i);
    i = line.indexOf("`", j);
  }
  // The next run of the same length after each run, found right to left.
  const count = runPos.length;
  const nextSame = new Int32Array(count).fill(-1);
  const lastOfLen = new Map<number, number>();
  for (let k = count - 1; k >= 0; k--) {
    nextSame[k] = lastOfLen.get(runLen[k]) ?? -1;
    lastOfLen.set(runLen[k], k);
  }
  const chunks: string[] = [];
  let last = 0;
  for (let k = 0; k < count; ) {
    const close = nextSame[k];
    if (close === -1) {
      k++;
      continue;
    }
    const start = runPos[k];
    const end = runPos[close] + runLen[k];
    chunks.push(line.slice(last, start), " ".repeat(end - start));
    last = end;
    k = close + 1;
  }
  if (chunks.length === 0) return line;
  chunks.push(line.slice(last));
  return chunks.join("");
}

function isSpaceCode(c: number): boolean {
  if (c < 128) return c === 32 || (c >= 9 && c <= 13);
  return (
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

/**
 * The first index at or after a position where `find` finds something (the
 * line's length when nothing), remembered: asked at positions that only grow,
 * as each reader of an image does from one opener to the next, the line is
 * searched once in all. The searches are the engine's own (indexOf, a
 * pattern), not a loop over characters, which is slow before it is compiled.
 */
function nextFrom(find: (from: number) => number): (p: number) => number {
  let from = -1;
  let at = -1;
  return (p) => {
    if (p < from || p > at) {
      from = p;
      at = find(p);
    }
    return at;
  };
}

function nextOf(line: string, pattern: RegExp): (p: number) => number {
  return nextFrom((p) => {
    pattern.lastIndex = p;
    const m = pattern.exec(line);
    return m ? m.index : line.length;
  });
}

function nextChar(line: string, ch: string): (p: number) => number {
  return nextFrom((p) => {
    const at = line.indexOf(ch, p);
    return at === -1 ? line.length : at;
  });
}

export interface ImageMatch {
  start: number;
  end: number;
  source: string;
}

/**
 * Every image `![alt](source "title")` in the line, left to right, as the
 * pattern
 *   !\[([^\]]*)\]\(\s*<?([^)\s>]*)>?(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)
 * would find them with a global search, in linear time.
 */
export function findImages(line: string): ImageMatch[] {
  const found: ImageMatch[] = [];
  if (!line.includes("![")) return found;
  const n = line.length;
  const nextBracket = nextChar(line, "]");
  const nextStop = nextOf(line, /[)>\s]/g);
  const nextSolid = nextOf(line, /\S/g);

  // The end of `(?:\s+(?:"[^"]*"|'[^']*'))?\s*\)` starting at p, or -1. Each
  // caller has its own, so that each asks at growing positions.
  const makeTail = () => {
    const solid = nextOf(line, /\S/g);
    const solidAfter = nextOf(line, /\S/g);
    const double = nextChar(line, '"');
    const single = nextChar(line, "'");
    return (p: number): number => {
      const w = solid(p);
      if (w < n && w > p && (line[w] === '"' || line[w] === "'")) {
        const q = (line[w] === '"' ? double : single)(w + 1);
        if (q < n) {
          const r = solidAfter(q + 1);
          if (r < n && line[r] === ")") return r + 1;
        }
      }
      return w < n && line[w] === ")" ? w + 1 : -1;
    };
  };
  const tailAfter = makeTail();
  const tailOpen = makeTail();

  for (let i = line.indexOf("!["); i !== -1; ) {
    let matched = -1;
    let source = "";
    const close = nextBracket(i + 2);
    if (close < n && line[close + 1] === "(") {
      const open = close + 2;
      const s0 = nextSolid(open);
      const s1 = line[s0] === "<" ? s0 + 1 : s0;
      const e = nextStop(s1);
      const after = line[e] === ">" ? e + 1 : e;
      matched = tailAfter(after);
      // Cut only for a match: most openers of a long damaged line find none.
      if (matched !== -1) source = line.slice(s1, e);
      // The pattern can also give the leading spaces back to read a quoted
      // title after an empty source: `![a]( "a b")`.
      if (matched === -1 && s0 > open && (line[s0] === '"' || line[s0] === "'")) {
        matched = tailOpen(open);
        source = "";
      }
    }
    if (matched !== -1) {
      found.push({ start: i, end: matched, source });
      i = line.indexOf("![", matched);
    } else {
      i = line.indexOf("![", i + 1);
    }
  }
  return found;
}

const cjkSpecial = /^(?:cite)?(?:turn\d+[a-z]+\d+)+$/;
const cjkNumeric = /^\d+(?:[:,\-–]\d+)*$/;

/**
 * Lenticular-bracket citations left by chat assistants: "【4†source】",
 * "【12:3†L1-L9】", "【3】", "【citeturn0search1】". Ordinary CJK text in the same
 * brackets ("【重要】") is the writer's own and is not matched.
 */
function lenticularMarkers(line: string, out: Range[]): void {
  let i = line.indexOf("【");
  let nextClose = -1;
  while (i !== -1) {
    if (nextClose <= i) nextClose = line.indexOf("】", i + 1);
    if (nextClose === -1) return;
    // Measure before slicing: many openers can share one far-away bracket.
    const inner = nextClose - i - 1 <= 80 ? line.slice(i + 1, nextClose) : null;
    if (inner !== null && !inner.includes("\n") && !inner.includes("【") && isAssistantCitation(inner)) {
      out.push([i, nextClose + 1]);
      i = line.indexOf("【", nextClose + 1);
    } else {
      i = line.indexOf("【", i + 1);
    }
  }
}

function isAssistantCitation(inner: string): boolean {
  return inner.includes("†") || cjkNumeric.test(inner) || cjkSpecial.test(inner);
}

/** Private-use citation brackets U+E200 … U+E201. */
function privateUseMarkers(line: string, out: Range[]): void {
  let i = line.indexOf("\uE200");
  let nextClose = -1;
  while (i !== -1) {
    if (nextClose <= i) nextClose = line.indexOf("\uE201", i + 1);
    if (nextClose === -1) return;
    out.push([i, nextClose + 1]);
    i = line.indexOf("\uE200", nextClose + 1);
  }
}

const oaicite = /(?::contentReference)?\[oaicite:\d+\](?:\{index=\d+\})?/g;
const citeTurn = /\bcite(?:turn\d+[a-z]+\d+)+/g;

function patternMarkers(line: string, pattern: RegExp, out: Range[]): void {
  pattern.lastIndex = 0;
  for (const m of line.matchAll(pattern)) out.push([m.index, m.index + m[0].length]);
}

/** Citation-marker ranges: the four kinds, each kind left to right. */
export function findCitationMarkers(line: string): Range[] {
  const out: Range[] = [];
  if (line.includes("【")) lenticularMarkers(line, out);
  if (line.includes("\uE200")) privateUseMarkers(line, out);
  if (line.includes("oaicite:")) patternMarkers(line, oaicite, out);
  if (line.includes("cite")) patternMarkers(line, citeTurn, out);
  return out;
}

export interface FootnoteRef {
  label: string;
  start: number;
  end: number;
}

/** Footnote references `[^label]` not followed by ":", as `\[\^([^\]\s]+)\](?!:)` finds them. */
export function findFootnoteRefs(line: string): FootnoteRef[] {
  const out: FootnoteRef[] = [];
  let i = line.indexOf("[^");
  let stop = -1;
  while (i !== -1) {
    // The label runs to the first "]" or white space; queries only move right.
    if (stop < i + 2) {
      stop = i + 2;
      while (stop < line.length && line[stop] !== "]" && !isSpace(line[stop])) stop++;
    }
    if (stop > i + 2 && line[stop] === "]" && line[stop + 1] !== ":") {
      out.push({ label: line.slice(i + 2, stop), start: i, end: stop + 1 });
      i = line.indexOf("[^", stop + 1);
    } else {
      i = line.indexOf("[^", i + 1);
    }
  }
  return out;
}

export interface FootnoteDef {
  label: string;
  text: string;
}

/**
 * A footnote definition `[^label]: text` at the start of the line. Block-quote
 * markers and list markers in front of it are passed over, because a
 * definition inside a quote or a list item defines the footnote too.
 */
export function parseFootnoteDef(line: string): FootnoteDef | null {
  let i = 0;
  for (;;) {
    while (i < line.length && isSpace(line[i])) i++;
    const ch = line[i];
    if (ch === ">") {
      i++;
      continue;
    }
    if ((ch === "-" || ch === "*" || ch === "+") && isSpace(line[i + 1])) {
      i += 2;
      continue;
    }
    if (ch !== undefined && ch >= "0" && ch <= "9") {
      let j = i;
      while (j < line.length && j - i < 9 && line[j] >= "0" && line[j] <= "9") j++;
      if ((line[j] === "." || line[j] === ")") && isSpace(line[j + 1])) {
        i = j + 2;
        continue;
      }
    }
    break;
  }
  if (line[i] !== "[" || line[i + 1] !== "^") return null;
  let j = i + 2;
  while (j < line.length && line[j] !== "]" && !isSpace(line[j])) j++;
  if (j === i + 2 || line[j] !== "]" || line[j + 1] !== ":") return null;
  let t = j + 2;
  while (t < line.length && isSpace(line[t])) t++;
  return { label: line.slice(i + 2, j), text: line.slice(t) };
}

/** Tracking source values of chat assistants (bare names and site domains). */
const trackingTag =
  /[?&]utm_source=(?:chatgpt\.com|openai\.com|openai|perplexity\.ai|perplexity|claude\.ai|claude|copilot|gemini)(?=[&#\s)>"'\]]|$)&?/gi;

export interface TrackingTag {
  start: number;
  end: number;
  /** What replaces the tag: its separator when it took a following "&". */
  replacement: string;
}

export function findTrackingTags(line: string): TrackingTag[] {
  if (!line.includes("utm_source=")) return [];
  const out: TrackingTag[] = [];
  trackingTag.lastIndex = 0;
  for (const m of line.matchAll(trackingTag)) {
    // Only the source value ignores case; the parameter name is literal.
    if (m[0].slice(1, 12) !== "utm_source=") continue;
    out.push({
      start: m.index,
      end: m.index + m[0].length,
      replacement: m[0].endsWith("&") ? m[0][0] : "",
    });
  }
  return out;
}

/** Where a table row's content starts: after its quote markers, its list markers and its indentation. */
export interface RowSplit {
  /** Quote markers, list markers and white space in front of the row. */
  prefix: string;
  /** The row itself. */
  content: string;
}

/** The container a table opens in, read from its header line. */
export interface TableContainer {
  /** Quote depth of the header. */
  depth: number;
  /** Column of the list item's content when a list marker stands on the header line, else -1. */
  column: number;
  header: RowSplit;
}

/**
 * Reads a table header line inside its containers: "- | a | b |" is the row
 * "| a | b |" in a list item, "> | a |" the row "| a |" in a quote.
 */
export function tableHeader(line: string): TableContainer {
  const { end: i, hasMarker } = containerPrefix(line);
  const quote = quoteMarkers(line);
  const afterQuotes = line.slice(quote.end, i);
  const column = hasMarker ? indentWidth(afterQuotes.replace(/[^\t]/g, " ")) : -1;
  return { depth: quote.depth, column, header: { prefix: line.slice(0, i), content: line.slice(i) } };
}

/**
 * A later line of a table inside the header's containers, or null when the
 * line is not in the same ones (another quote depth, or less indented than the
 * list item's content). `indent` is its indentation past the item's column.
 */
export function tableRow(line: string, container: TableContainer): (RowSplit & { indent: number }) | null {
  // Fewer markers leave the quote; more open a quote of their own.
  const quote = quoteMarkers(line);
  if (quote.depth !== container.depth) return null;
  let i = quote.end;
  while (i < line.length && (line[i] === " " || line[i] === "\t")) i++;
  const width = indentWidth(line.slice(quote.end, i));
  const column = Math.max(container.column, 0);
  if (container.column >= 0 && i < line.length && width < column) return null;
  return { prefix: line.slice(0, i), content: line.slice(i), indent: width - column };
}

/**
 * The lines of a text and where each starts, to find the lines that hold a
 * piece of text with one search through the whole text rather than one
 * search per line.
 */
export class LineIndex {
  private readonly starts: Int32Array;

  constructor(
    private readonly text: string,
    readonly count: number,
  ) {
    this.starts = new Int32Array(count + 1);
    let line = 0;
    for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) this.starts[++line] = at + 1;
    this.starts[count] = text.length + 1;
  }

  /** Lines holding `needle` (no line break in it), ascending, each once. */
  holding(needle: string): number[] {
    const out: number[] = [];
    let line = 0;
    for (let at = this.text.indexOf(needle); at !== -1; ) {
      while (this.starts[line + 1] <= at) line++;
      out.push(line);
      if (line + 1 >= this.count) break;
      at = this.text.indexOf(needle, this.starts[line + 1]);
    }
    return out;
  }

  /** Lines holding any of the needles, ascending, each once. */
  holdingAny(needles: string[]): number[] {
    const seen = new Uint8Array(this.count);
    for (const needle of needles) for (const line of this.holding(needle)) seen[line] = 1;
    const out: number[] = [];
    for (let i = 0; i < this.count; i++) if (seen[i]) out.push(i);
    return out;
  }
}
