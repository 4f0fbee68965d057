/**
 * The document check: finds the damage chat assistants leave in Markdown
 * drafts and describes each fix as line edits. It never changes the text.
 */
import { splitTableRow } from "@/check/table-model";
import { engineFootnotes, type EngineFootnotes } from "./engine-footnotes";
import {
  blankCodeSpans,
  endsTableBody,
  findCitationMarkers,
  findImages,
  findTrackingTags,
  isBlank,
  dividerCells as dividerCellCount,
  LineIndex,
  quoteMarkers,
  tableHeader,
  tableRow,
  tableRowCells,
  tableRowWidth,
  type TextLines,
} from "./scan";
import {
  countPhrase,
  removeRanges,
  appendSameCells,
  type Severity,
  type LineEdit,
  type CheckIssue,
  type FootnoteEntry,
  type StrayMarker,
  type CheckResult,
  type Recorder,
} from "./issues";
import { FenceScan } from "./fence-scan";
import { checkFootnotes, collectFootnotes, type FootnoteContext, type PieceFootnotes } from "./footnote-rule";
export type { FootnoteContext, MergedFootnotes, PieceFootnotes } from "./footnote-rule";
export { asksEngine, footnoteLabels, mergeFootnotes, roughFootnotes, undefinedNotice } from "./footnote-rule";
export {
  countPhrase,
  applyLineEdits,
  removeRanges,
  appendCells,
  appendSameCells,
  type Severity,
  type RuleId,
  type LineEdit,
  type IssueFix,
  type CheckIssue,
  type FootnoteEntry,
  type StrayMarker,
  type CheckResult,
} from "./issues";

export type { FenceLine } from "./scan";
export { parseFenceLine } from "./scan";

/** The order of findings by severity, most severe first. */
export const SEVERITY_RANK: Record<Severity, number> = { error: 0, warn: 1, info: 2 };

export interface CheckOptions {
  /**
   * Reads raw HTML and front matter with the engine even where the text
   * holds none: a piece of a longer text is then read as the whole text is.
   */
  literalBlocks?: boolean;
  /**
   * Number of the text's first line in a longer text it was cut from: the
   * findings name lines, and fix them, as a check of the whole text would.
   * The text is read as it reads there, not at the top (no front matter).
   */
  lineBase?: number;
  /** The whole text's footnote facts, when the text is a piece of it (see footnote-rule). */
  footnotes?: FootnoteContext;
}

/**
 * The wording of the one finding for every citation marker: it names their
 * count and the first of them. A check in segments words the sum the same.
 */
export function strayNotice(count: number, first: string): { title: string; detail: string } {
  return {
    title: countPhrase(count, "leftover citation marker", "leftover citation markers"),
    detail: `Markers such as ${first} are placeholders from the chat window. They do not link to anything here. Removing them leaves the sentences and every real link untouched.`,
  };
}

/** The wording of the one finding for every tracking tag, which names their count. */
export function trackingNotice(count: number): { title: string; detail: string } {
  return {
    title: `${countPhrase(count, "link carries", "links carry")} an assistant tracking tag`,
    detail:
      "The assistant added utm_source to these links. The pages open the same without it, and your client will not see where the link was copied from.",
  };
}

/** Checks a text with LF line breaks. */
export function checkDocument(text: string, options: CheckOptions = {}): CheckResult {
  // The lines, each cut from the text when a rule asks for it, and the lines
  // that can hold what a step looks for, found with one search each.
  const index = new LineIndex(text);
  const lines: TextLines = index;
  const base = options.lineBase ?? 0;
  const recorded: CheckIssue[] = [];
  const record: Recorder = (rule, severity, line, count, title, detail, fix) => {
    const at = line + base;
    const shifted = base === 0 ? fix : { ...fix, edits: fix.edits.map((e) => ({ ...e, start: e.start + base, end: e.end + base })) };
    recorded.push({ rule, severity, line: at, count, title, detail, fix: shifted, id: `${rule}:${at}:${recorded.length}` });
  };

  // Fences.
  const fences = new FenceScan(lines, record, index.holdingAny(["```", "~~~"]), base);
  fences.scan(0, lines.length, true);
  const fenced = fences.fenced;

  // Masks: fenced lines are empty, code spans are spaces; made for the lines asked about.
  const blankedCache = new Map<number, string>();
  const blanked = (i: number): string => {
    let b = blankedCache.get(i);
    if (b === undefined) {
      b = fenced[i] ? "" : blankCodeSpans(lines.at(i));
      blankedCache.set(i, b);
    }
    return b;
  };

  // The engine's own reading, asked at most once and only where it can change an answer.
  let engineAnswer: EngineFootnotes | null = null;
  const engine = (): EngineFootnotes => (engineAnswer ??= engineFootnotes(text, lines.length, base > 0));
  let mayHoldLiteral: boolean | null = null;
  const mightHoldLiteral = (): boolean =>
    (mayHoldLiteral ??= options.literalBlocks === true || mightHoldLiteralBlocks(index, index.holding("<"), base > 0));
  const literal = (indented: boolean): Uint8Array | null => (mightHoldLiteral() || indented ? engine().literal : null);

  checkTables(lines, fenced, index.holding("|"), literal, record, base);

  // Images.
  for (const i of index.holding("![")) {
    for (const img of findImages(blanked(i))) {
      if (img.source !== "" && !/^(?:sandbox|attachment|file-service):/i.test(img.source)) continue;
      const rest = lines.at(i).slice(0, img.start) + lines.at(i).slice(img.end);
      record(
        "image-sandbox",
        "error",
        i,
        1,
        "This image only existed inside the chat",
        `“${img.source || "(no file)"}” points to a file in the assistant’s sandbox. It was never part of the Markdown, so it will be blank in the PDF.`,
        { label: "Remove the image", edits: [{ start: i, end: i + 1, lines: isBlank(rest) ? [] : [rest] }] },
      );
    }
  }

  // Citation markers ("cite" also finds "oaicite:").
  const stray: StrayMarker[] = [];
  const markerEdits: LineEdit[] = [];
  for (const i of index.holdingAny(["【", "\uE200", "cite"])) {
    const ranges = findCitationMarkers(blanked(i));
    if (ranges.length === 0) continue;
    for (const [s, e] of ranges) stray.push({ token: lines.at(i).slice(s, e), line: i + base });
    markerEdits.push({ start: i, end: i + 1, lines: [removeRanges(lines.at(i), ranges)] });
  }
  if (stray.length > 0) {
    const { title, detail } = strayNotice(stray.length, stray[0].token);
    record(
      "citation-stray",
      "warn",
      stray[0].line - base,
      stray.length,
      title,
      detail,
      { label: "Remove the markers", edits: markerEdits },
    );
  }

  const footnotes = checkFootnotes(lines, index, blanked, fenced, engine, mightHoldLiteral, record, options.footnotes);
  if (base > 0)
    for (const f of footnotes) {
      f.line += base;
      if (f.definitionLine !== null) f.definitionLine += base;
    }

  // Tracking tags.
  let tags = 0;
  const tagEdits: LineEdit[] = [];
  for (const i of index.holding("utm_source=")) {
    if (fenced[i]) continue;
    const l = lines.at(i);
    const found = findTrackingTags(l);
    if (found.length === 0) continue;
    tags += found.length;
    let out = "";
    let last = 0;
    for (const t of found) {
      out += l.slice(last, t.start) + t.replacement;
      last = t.end;
    }
    tagEdits.push({ start: i, end: i + 1, lines: [out + l.slice(last)] });
  }
  if (tags > 0) {
    const { title, detail } = trackingNotice(tags);
    record(
      "link-tracking",
      "info",
      tagEdits[0].start,
      tags,
      title,
      detail,
      { label: "Strip the tracking tags", edits: tagEdits },
    );
  }

  const issues = recorded
    .map((issue, order) => ({ issue, order }))
    .sort(
      (a, b) =>
        SEVERITY_RANK[a.issue.severity] - SEVERITY_RANK[b.issue.severity] ||
        a.issue.line - b.issue.line ||
        a.order - b.order,
    )
    .map((x) => x.issue);
  return { issues, footnotes, stray };
}

/** The footnotes a piece holds, read as `checkDocument` reads them; `base`: its first line in the whole text. */
export function pieceFootnotes(text: string, base: number): PieceFootnotes {
  const index = new LineIndex(text);
  const lines: TextLines = index;
  const fences = new FenceScan(lines, () => {}, index.holdingAny(["```", "~~~"]), 0);
  fences.scan(0, lines.length, true);
  const fenced = fences.fenced;
  return collectFootnotes(lines, index, (i) => (fenced[i] ? "" : blankCodeSpans(lines.at(i))), fenced, base);
}

function checkTables(
  lines: TextLines,
  fenced: Uint8Array,
  pipeLines: number[],
  literal: (indented: boolean) => Uint8Array | null,
  record: Recorder,
  base: number,
): void {
  const hasPipe = new Uint8Array(lines.length + 1);
  for (const p of pipeLines) hasPipe[p] = 1;
  let next = 0;
  for (let k = 0; k < pipeLines.length; k++) {
    const i = pipeLines[k];
    if (i < next || fenced[i] || fenced[i + 1] || !hasPipe[i + 1]) continue;
    // Rows are read inside the header's quote or list item, and keep its prefix.
    const container = tableHeader(lines.at(i));
    const dividerRow = tableRow(lines.at(i + 1), container);
    const dividerCells = dividerRow && dividerRow.indent < 4 ? dividerCellCount(dividerRow.content) : 0;
    if (!dividerRow || dividerCells === 0) continue;
    // Pipe lines the engine shows as written (raw HTML, indented code, front
    // matter) are no table, whatever they look like.
    const shown = literal(/^(?:\s*>)*(?: {4}|\t)/.test(container.header.prefix));
    if (shown && (shown[i] || shown[i + 1])) continue;
    // Counted, not split: a long row would make a string per cell, once per pass of the repair.
    const h = tableRowCells(container.header.content);
    const body: number[] = [];
    const counts: number[] = [];
    const textWidths: number[] = [];
    let j = i + 2;
    // The renderer also ends the body at a line that opens another block;
    // padding such a line would write pipes into a list item or a heading.
    while (j < lines.length && !fenced[j] && hasPipe[j] && !isBlank(lines.at(j))) {
      const row = tableRow(lines.at(j), container);
      if (!row || row.indent >= 4 || endsTableBody(row.content)) break;
      body.push(j++);
      const width = tableRowWidth(row.content, h);
      counts.push(width.count);
      textWidths.push(width.withText);
    }

    if (dividerCells !== h) {
      // Only the first cells are kept: a long row is not split whole.
      const divider = splitTableRow(dividerRow.content, h);
      const cells: string[] = [];
      for (let k = 0; k < h; k++) cells.push(divider[k]?.trim() || "---");
      record(
        "table-broken",
        "error",
        i,
        1,
        "This table does not render",
        `The header has ${countPhrase(h, "cell", "cells")} but the divider row under it has ${dividerCells}. They must match for the table to be recognised.`,
        { label: "Rebuild the divider row", edits: [{ start: i + 1, end: i + 2, lines: [`${dividerRow.prefix}| ${cells.join(" | ")} |`] }] },
      );
    }

    // Extra cells that are empty lose no words: the renderer drops them.
    const wide = body.filter((_, k) => textWidths[k] > h);
    if (wide.length > 0) {
      const x = Math.max(...textWidths) - h;
      const columns = countPhrase(x, "column", "columns");
      record(
        "table-extra-cells",
        "warn",
        wide[0],
        wide.length,
        `${countPhrase(wide.length, "row has", "rows have")} more cells than the table has columns`,
        `The table has ${h} columns. Cells past the last column are dropped when the table is rendered (line ${wide.map((w) => w + base + 1).join(", ")}). Adding ${columns} to the header makes them visible so you can decide where they belong.`,
        {
          label: `Add ${columns} to the header`,
          edits: [
            { start: i + 1, end: i + 2, lines: [appendSameCells(lines.at(i + 1), "---", x)] },
            { start: i, end: i + 1, lines: [appendSameCells(lines.at(i), " ", x)] },
          ],
        },
      );
    }

    const shortRows: number[] = [];
    for (let k = 0; k < body.length; k++) if (counts[k] < h) shortRows.push(k);
    const short = shortRows.map((k) => body[k]);
    if (short.length >= 1 && short.length * 2 <= body.length) {
      record(
        "table-short-rows",
        "info",
        short[0],
        short.length,
        `${countPhrase(short.length, "row is", "rows are")} missing cells`,
        `The table has ${h} columns; line ${short.map((s) => s + base + 1).join(", ")} ${short.length === 1 ? "has" : "have"} fewer. They render with empty cells at the end. Padding the rows makes the source match what is shown.`,
        {
          label: "Pad the short rows",
          edits: shortRows.map((k) => ({
            start: body[k],
            end: body[k] + 1,
            lines: [appendSameCells(lines.at(body[k]), " ", h - counts[k])],
          })),
        },
      );
    }
    next = j;
  }
}

const htmlStart = /^\s{0,3}<[A-Za-z/!?]/;

/**
 * Front matter at the top or raw HTML blocks anywhere: the engine shows their
 * lines as written. `candidates`: the lines that hold "<", when known;
 * `inside`: the lines come from further down a text, where no front matter is.
 */
export function mightHoldLiteralBlocks(lines: readonly string[] | LineIndex, candidates?: readonly number[], inside = false): boolean {
  const at = (i: number): string => (lines instanceof LineIndex ? lines.at(i) : lines[i]);
  if (!inside && at(0).trimEnd() === "---") return true;
  const starts = (line: string) => htmlStart.test(line.slice(quoteMarkers(line).end));
  if (candidates) return candidates.some((i) => starts(at(i)));
  for (let i = 0; i < lines.length; i++) {
    const line = at(i);
    if (line.includes("<") && starts(line)) return true;
  }
  return false;
}
