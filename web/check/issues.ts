// What the document check reports: its findings, how a rule records one,
// and the line edits that fix them without touching the words.
import { isSpace, type Range } from "./scan";

export type Severity = "error" | "warn" | "info";

export type RuleId =
  | "fence-wrapper"
  | "fence-nested"
  | "fence-unclosed"
  | "table-broken"
  | "table-extra-cells"
  | "table-short-rows"
  | "image-sandbox"
  | "citation-stray"
  | "citation-undefined"
  | "link-tracking";

/** Replaces lines [start, end) by `lines`; start === end inserts before `start`. */
export interface LineEdit {
  start: number;
  end: number;
  lines: string[];
}

export interface IssueFix {
  label: string;
  edits: LineEdit[];
}

export interface CheckIssue {
  rule: RuleId;
  severity: Severity;
  line: number;
  count: number;
  title: string;
  detail: string;
  fix: IssueFix;
  id: string;
}

export interface FootnoteEntry {
  label: string;
  /** Line of the first reference. */
  line: number;
  definition: string | null;
  definitionLine: number | null;
  references: number;
}

export interface StrayMarker {
  token: string;
  line: number;
}

export interface CheckResult {
  issues: CheckIssue[];
  footnotes: FootnoteEntry[];
  stray: StrayMarker[];
}

/** "1 " and the singular, else the number and the plural. */
export function countPhrase(n: number, one: string, many: string): string {
  return n === 1 ? `1 ${one}` : `${n} ${many}`;
}

/**
 * Applies line edits bottom-up so earlier edits do not shift later ones.
 * Edits with the same start keep their given order.
 */
export function applyLineEdits(text: string, edits: LineEdit[]): string {
  if (edits.length === 0) return text;
  const lines = text.split("\n");
  const order = edits.map((e, i) => ({ e, i }));
  order.sort((a, b) => b.e.start - a.e.start || a.i - b.i);
  // Edits apart from each other (the repair's case) are laid out in one pass;
  // splicing each into the array would move every later line once per edit.
  let apart = true;
  for (let k = 1; k < order.length && apart; k++) apart = order[k].e.end <= order[k - 1].e.start && order[k].e.start < order[k - 1].e.start;
  if (!apart || order[0].e.end > lines.length) {
    for (const { e } of order) lines.splice(e.start, e.end - e.start, ...e.lines);
    return lines.join("\n");
  }
  const out: string[] = [];
  let at = 0;
  for (let k = order.length - 1; k >= 0; k--) {
    const e = order[k].e;
    for (; at < e.start; at++) out.push(lines[at]);
    for (const line of e.lines) out.push(line);
    at = Math.max(at, e.end);
  }
  for (; at < lines.length; at++) out.push(lines[at]);
  return out.join("\n");
}

const trailingPunctuation = new Set([".", ",", ";", ":", "!", "?", ")"]);

/**
 * The line without the given character ranges. Overlapping ranges are united;
 * a range followed by the end, white space or closing punctuation takes the
 * spaces in front of it along, so "12% 【4†source】." becomes "12%.".
 */
export function removeRanges(line: string, ranges: Range[]): string {
  if (ranges.length === 0) return line;
  const sorted = ranges.slice().sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const merged: Range[] = [];
  for (const [s, e] of sorted) {
    const last = merged[merged.length - 1];
    if (last && s < last[1]) last[1] = Math.max(last[1], e);
    else merged.push([s, e]);
  }
  // Right to left: the character after a range is the one left standing once
  // the ranges to its right (with their spaces) are gone.
  const cutFrom = new Array<number>(merged.length);
  let nextCut = line.length;
  let nextAfter: string | undefined = undefined;
  for (let k = merged.length - 1; k >= 0; k--) {
    const [s, e] = merged[k];
    const after: string | undefined = e < nextCut ? line[e] : nextAfter;
    let from = s;
    if (after === undefined || isSpace(after) || trailingPunctuation.has(after)) {
      const floor = k > 0 ? merged[k - 1][1] : 0;
      while (from > floor && line[from - 1] === " ") from--;
    }
    cutFrom[k] = from;
    nextCut = from;
    nextAfter = after;
  }
  let out = line.slice(0, cutFrom[0]);
  for (let k = 0; k < merged.length; k++) {
    out += line.slice(merged[k][1], k + 1 < merged.length ? cutFrom[k + 1] : line.length);
  }
  return out;
}

/** The row widened by the given cells, keeping its closing pipe style. */
export function appendCells(row: string, cells: string[]): string {
  return `${rowBase(row)} | ${cells.join(" | ")} |`;
}

/** `appendCells` with `count` cells that all read `cell`, built without an array of them. */
export function appendSameCells(row: string, cell: string, count: number): string {
  return `${rowBase(row)}${` | ${cell}`.repeat(count)} |`;
}

/** The row without its closing pipe, where cells are added. */
function rowBase(row: string): string {
  let base = row.trimEnd();
  if (base.endsWith("|") && !base.endsWith("\\|")) {
    base = base.slice(0, -1).trimEnd();
    // A lone pipe is one empty cell; dropping it would lose that cell.
    if (base === "") base = "|";
  }
  return base;
}

export type Recorder = (
  rule: RuleId,
  severity: Severity,
  line: number,
  count: number,
  title: string,
  detail: string,
  fix: IssueFix,
) => void;
