/**
 * Line scanners of the document check. Every scanner here runs in time linear
 * in the line: drafts arrive with 100,000-character lines of repeated "![a](",
 * "[^" or "|---", and a backtracking pattern would stall the page on them.
 */
import { isSpace, isSpaceCode } from "./inline-scan";
export {
  isSpace,
  findImages,
  findCitationMarkers,
  findFootnoteRefs,
  parseFootnoteDef,
  findTrackingTags,
  type Range,
  type ImageMatch,
  type FootnoteRef,
  type FootnoteDef,
  type TrackingTag,
} from "./inline-scan";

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

/** Where a fence opens: its quote depth, and the column of the content of the list item whose marker stands on its line, or -1. */
export interface FenceContainerAt {
  depth: number;
  column: number;
}

/** A line's quote depth, and the indentation after its quote markers (the largest 32-bit integer when nothing follows them). */
export interface LineReach {
  depth: number;
  indent: number;
}

export const NO_INDENT = 0x7fffffff;

/** The container a fence opens in (see `fenceContainer`). */
export function fenceContainerAt(opener: string, fence: FenceLine): FenceContainerAt {
  const quote = quoteMarkers(opener);
  const inner = fence.prefix.slice(quote.end);
  const hasMarker = inner.trim() !== "";
  return { depth: quote.depth, column: hasMarker ? indentWidth(inner.replace(/[^\t]/g, " ")) : -1 };
}

export function lineReach(line: string): LineReach {
  const q = quoteMarkers(line);
  const rest = line.slice(q.end);
  return { depth: q.depth, indent: rest.trim() === "" ? NO_INDENT : indentWidth(rest) };
}

/** Whether a line ends the container: fewer quote markers, or text left of the list item's content. */
export function endsContainer(reach: LineReach, container: FenceContainerAt): boolean {
  return reach.depth < container.depth || (container.column >= 0 && reach.indent < container.column);
}

/** Whether no line can end the container: a fence outside quotes and list items. */
export function isTopLevel(container: FenceContainerAt): boolean {
  return container.depth === 0 && container.column < 0;
}

/**
 * The container a fence opens in: the block quote of its markers and the list
 * item whose marker stands on the opener line. A fence cannot reach past it,
 * so `leaves` tells the first line that ends it.
 */
export function fenceContainer(opener: string, fence: FenceLine): (line: string) => boolean {
  return leavesContainer(fenceContainerAt(opener, fence));
}

export function leavesContainer(container: FenceContainerAt): (line: string) => boolean {
  if (isTopLevel(container)) return () => false;
  return (line) => endsContainer(lineReach(line), container);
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
 * space.
 */
export function isDividerRow(line: string): boolean {
  return dividerCells(line) > 0;
}

/**
 * The cells of a divider row (as `tableRowWidth` counts them), or 0 when the
 * line is no divider row. Read character by character, once: a pattern
 * backtracks quadratically on long runs of spaces, and splitting a long row
 * makes a string per cell.
 */
export function dividerCells(line: string): number {
  let start = 0;
  let end = line.length;
  while (start < end && isSpaceCode(line.charCodeAt(start))) start++;
  while (end > start && isSpaceCode(line.charCodeAt(end - 1))) end--;
  if (start < end && line.charCodeAt(start) === 124) start++;
  if (end > start && line.charCodeAt(end - 1) === 124) end--;
  if (start === end) return 0;
  // Per cell: 0 before anything, 1 after a leading colon, 2 in the hyphens,
  // 3 after the closing colon or the white space after the hyphens.
  let state = 0;
  let cells = 0;
  for (let i = start; i <= end; i++) {
    const c = i === end ? 124 : line.charCodeAt(i);
    if (c === 45) {
      if (state === 3) return 0;
      state = 2;
    } else if (c === 124) {
      if (state < 2) return 0;
      state = 0;
      cells++;
    } else if (c === 32) {
      if (state === 1) return 0;
      if (state === 2) state = 3;
    } else if (c === 58) {
      if (state === 0) state = 1;
      else if (state === 2) state = 3;
      else return 0;
    } else if (isSpaceCode(c)) {
      if (state === 1) return 0;
      if (state === 2) state = 3;
    } else {
      return 0;
    }
  }
  return cells;
}

/** Where a row's cells lie once white space and its outer pipes are dropped, as `splitTableRow` drops them. */
function rowStart(line: string): number {
  let start = 0;
  while (start < line.length && isSpaceCode(line.charCodeAt(start))) start++;
  return start < line.length && line.charCodeAt(start) === 124 ? start + 1 : start;
}

function rowEnd(line: string, start: number): number {
  let end = line.length;
  while (end > start && isSpaceCode(line.charCodeAt(end - 1))) end--;
  if (end > start && line.charCodeAt(end - 1) === 124 && !(end - 2 >= start && line.charCodeAt(end - 2) === 92)) end--;
  return end;
}

/** Pipes in [start, end) that are not escaped by a backslash in front. */
function pipesIn(line: string, start: number, end: number): number {
  // A search per pipe rather than a test per character: rows can be
  // 100,000 characters long, and the check reads each once per pass.
  let pipes = 0;
  for (let p = line.indexOf("|", start); p !== -1 && p < end; p = line.indexOf("|", p + 1)) {
    if (!(p > start && line.charCodeAt(p - 1) === 92)) pipes++;
  }
  return pipes;
}

/** The cells a table row holds, counted as `splitTableRow` splits them, without making a string per cell. */
export function tableRowCells(line: string): number {
  const start = rowStart(line);
  return pipesIn(line, start, rowEnd(line, start)) + 1;
}

/**
 * The cells a table row holds, counted as `splitTableRow` splits them (outer
 * pipes dropped, "\|" kept in its cell), and how many are left once empty
 * cells past the first `h` are dropped from its end, as the renderer does;
 * without making a string per cell. A last cell that holds only a backslash
 * counts as empty.
 */
export function tableRowWidth(line: string, h: number): { count: number; withText: number } {
  const start = rowStart(line);
  const end = rowEnd(line, start);
  const count = pipesIn(line, start, end) + 1;
  if (count <= h) return { count, withText: count };
  // The last cell with text: back from the end over white space and the
  // pipes that end empty cells. An escaped pipe, as any other character, is text.
  let emptyAfter = 0;
  let p = end - 1;
  // A lone backslash after the last pipe is no cell's text: a stray line
  // break left at the end of the row, which the renderer drops with the cell.
  if (line.charCodeAt(p) === 92) {
    let q = p - 1;
    while (q >= start && isSpaceCode(line.charCodeAt(q))) q--;
    if (q >= start && line.charCodeAt(q) === 124 && !(q > start && line.charCodeAt(q - 1) === 92)) p = q;
  }
  for (; p >= start; p--) {
    const c = line.charCodeAt(p);
    if (c === 124 && !(p > start && line.charCodeAt(p - 1) === 92)) emptyAfter++;
    else if (!isSpaceCode(c)) break;
  }
  const lastText = p < start ? -1 : count - 1 - emptyAfter;
  return { count, withText: Math.max(h, lastText + 1) };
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

/** A text's lines by number, without their line breaks. */
export interface TextLines {
  readonly length: number;
  at(line: number): string;
}

/**
 * The lines of a text and where each starts, to find the lines that hold a
 * piece of text with one search through the whole text rather than one
 * search per line. A line is cut from the text when asked for: a long text
 * is never split into an array of its lines, an array the engine would place
 * in freshly mapped memory at every check.
 */
export class LineIndex implements TextLines {
  private readonly starts: Int32Array;
  readonly count: number;

  constructor(private readonly text: string) {
    let count = 1;
    for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) count++;
    this.count = count;
    this.starts = new Int32Array(count + 1);
    let line = 0;
    for (let at = text.indexOf("\n"); at !== -1; at = text.indexOf("\n", at + 1)) this.starts[++line] = at + 1;
    this.starts[count] = text.length + 1;
  }

  get length(): number {
    return this.count;
  }

  /** Line `line` (0 ≤ line < count). */
  at(line: number): string {
    return this.text.slice(this.starts[line], this.starts[line + 1] - 1);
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
