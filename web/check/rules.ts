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
  findFootnoteRefs,
  findImages,
  findTrackingTags,
  isBlank,
  dividerCells as dividerCellCount,
  isSpace,
  LineIndex,
  parseFootnoteDef,
  quoteMarkers,
  tableHeader,
  tableRow,
  tableRowCells,
  tableRowWidth,
  type Range,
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

const severityRank: Record<Severity, number> = { error: 0, warn: 1, info: 2 };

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
}

/** Checks a text with LF line breaks. */
export function checkDocument(text: string, options: CheckOptions = {}): CheckResult {
  const lines = text.split("\n");
  const base = options.lineBase ?? 0;
  const recorded: CheckIssue[] = [];
  const record: Recorder = (rule, severity, line, count, title, detail, fix) => {
    const at = line + base;
    const shifted = base === 0 ? fix : { ...fix, edits: fix.edits.map((e) => ({ ...e, start: e.start + base, end: e.end + base })) };
    recorded.push({ rule, severity, line: at, count, title, detail, fix: shifted, id: `${rule}:${at}:${recorded.length}` });
  };

  // Lines that can hold what a step looks for, found with one search each.
  const index = new LineIndex(text, lines.length);

  // Fences.
  const fences = new FenceScan(lines, record, index.holdingAny(["```", "~~~"]), base);
  fences.scan(0, lines.length, true);
  const fenced = fences.fenced;

  // Masks: fenced lines are empty, code spans are spaces; made for the lines asked about.
  const blankedCache = new Map<number, string>();
  const blanked = (i: number): string => {
    let b = blankedCache.get(i);
    if (b === undefined) {
      b = fenced[i] ? "" : blankCodeSpans(lines[i]);
      blankedCache.set(i, b);
    }
    return b;
  };

  // The engine's own reading, asked at most once and only where it can change an answer.
  let engineAnswer: EngineFootnotes | null = null;
  const engine = (): EngineFootnotes => (engineAnswer ??= engineFootnotes(text, lines.length, base > 0));
  let mayHoldLiteral: boolean | null = null;
  const mightHoldLiteral = (): boolean =>
    (mayHoldLiteral ??= options.literalBlocks === true || mightHoldLiteralBlocks(lines, index.holding("<"), base > 0));
  const literal = (indented: boolean): Uint8Array | null => (mightHoldLiteral() || indented ? engine().literal : null);

  checkTables(lines, fenced, index.holding("|"), literal, record, base);

  // Images.
  for (const i of index.holding("![")) {
    for (const img of findImages(blanked(i))) {
      if (img.source !== "" && !/^(?:sandbox|attachment|file-service):/i.test(img.source)) continue;
      const rest = lines[i].slice(0, img.start) + lines[i].slice(img.end);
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
    for (const [s, e] of ranges) stray.push({ token: lines[i].slice(s, e), line: i + base });
    markerEdits.push({ start: i, end: i + 1, lines: [removeRanges(lines[i], ranges)] });
  }
  if (stray.length > 0) {
    record(
      "citation-stray",
      "warn",
      stray[0].line - base,
      stray.length,
      countPhrase(stray.length, "leftover citation marker", "leftover citation markers"),
      `Markers such as ${stray[0].token} are placeholders from the chat window. They do not link to anything here. Removing them leaves the sentences and every real link untouched.`,
      { label: "Remove the markers", edits: markerEdits },
    );
  }

  const footnotes = checkFootnotes(lines, index, blanked, fenced, engine, mightHoldLiteral, record);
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
    const l = lines[i];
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
    record(
      "link-tracking",
      "info",
      tagEdits[0].start,
      tags,
      `${countPhrase(tags, "link carries", "links carry")} an assistant tracking tag`,
      "The assistant added utm_source to these links. The pages open the same without it, and your client will not see where the link was copied from.",
      { label: "Strip the tracking tags", edits: tagEdits },
    );
  }

  const issues = recorded
    .map((issue, order) => ({ issue, order }))
    .sort(
      (a, b) =>
        severityRank[a.issue.severity] - severityRank[b.issue.severity] ||
        a.issue.line - b.issue.line ||
        a.order - b.order,
    )
    .map((x) => x.issue);
  return { issues, footnotes, stray };
}

function checkTables(
  lines: string[],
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
    const container = tableHeader(lines[i]);
    const dividerRow = tableRow(lines[i + 1], container);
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
    while (j < lines.length && !fenced[j] && hasPipe[j] && !isBlank(lines[j])) {
      const row = tableRow(lines[j], container);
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
            { start: i + 1, end: i + 2, lines: [appendSameCells(lines[i + 1], "---", x)] },
            { start: i, end: i + 1, lines: [appendSameCells(lines[i], " ", x)] },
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
            lines: [appendSameCells(lines[body[k]], " ", h - counts[k])],
          })),
        },
      );
    }
    next = j;
  }
}

function checkFootnotes(
  lines: string[],
  index: LineIndex,
  blanked: (line: number) => string,
  fenced: Uint8Array,
  engine: () => EngineFootnotes,
  mightHoldLiteral: () => boolean,
  record: Recorder,
): FootnoteEntry[] {
  const caretLines = index.holding("[^");
  const definitions = new Map<string, { line: number; text: string }>();
  for (const i of caretLines) {
    if (fenced[i]) continue;
    const def = parseFootnoteDef(lines[i]);
    if (def && !definitions.has(def.label)) definitions.set(def.label, { line: i, text: def.text });
  }

  const entries = new Map<string, FootnoteEntry>();
  const refs: Array<{ label: string; line: number; range: Range }> = [];
  let candidates: Map<string, { line: number; text: string }> | null = null;
  for (const i of caretLines) {
    const b = blanked(i);
    if (!b.includes("[^")) continue;
    for (const ref of findFootnoteRefs(b)) {
      // Bracketed text that is no footnote marker ("strip [^A-Za-z0-9-] first")
      // is the writer's own, unless a definition makes it a footnote.
      if (!definitions.has(ref.label) && !looksLikeMarker(ref.label, b[ref.end])) {
        candidates ??= definitionCandidates(lines, index);
        if (!candidates.has(ref.label)) continue;
      }
      refs.push({ label: ref.label, line: i, range: [ref.start, ref.end] });
      const entry = entries.get(ref.label);
      if (entry) entry.references++;
      else {
        const def = definitions.get(ref.label);
        entries.set(ref.label, {
          label: ref.label,
          line: i,
          definition: def ? def.text : null,
          definitionLine: def ? def.line : null,
          references: 1,
        });
      }
    }
  }

  let unresolved = refs.filter((r) => !definitions.has(r.label));
  if (unresolved.length > 0) {
    // Only the engine knows every container a definition can sit in; a label
    // it resolves, and a reference it shows as code, must stay as written.
    // Its parse costs more than the whole check, so it is asked only when a
    // definition elsewhere or a code line could change the answer.
    const known = (candidates ??= definitionCandidates(lines, index));
    const doubtful =
      unresolved.some((r) => known.has(r.label) || indentedCode(lines[r.line])) || mightHoldLiteral();
    if (doubtful) {
      const answer = engine();
      for (const entry of entries.values()) {
        if (entry.definition === null && answer.defined.has(entry.label)) {
          const found = known.get(entry.label);
          entry.definition = found ? found.text : "";
          entry.definitionLine = found ? found.line : null;
        }
      }
      unresolved = unresolved.filter((r) => !answer.defined.has(r.label) && !answer.literal[r.line]);
    }
  }
  const footnotes = [...entries.values()];
  if (unresolved.length === 0) return footnotes;

  const labelSet = new Set<string>();
  const byLine = new Map<number, Range[]>();
  for (const r of unresolved) {
    labelSet.add(r.label);
    const list = byLine.get(r.line);
    if (list) list.push(r.range);
    else byLine.set(r.line, [r.range]);
  }
  const edits: LineEdit[] = [...byLine.entries()]
    .sort((a, b) => a[0] - b[0])
    .map(([line, ranges]) => ({ start: line, end: line + 1, lines: [removeRanges(lines[line], ranges)] }));
  const labels = [...labelSet];
  // The issue points at the first reference of the first undefined label.
  const firstLine = unresolved[0].line;
  const named = labels.map((l) => `[^${l}]`).join(", ");
  record(
    "citation-undefined",
    "warn",
    firstLine,
    unresolved.length,
    `${countPhrase(labels.length, "footnote has", "footnotes have")} no source`,
    `${named} ${labels.length === 1 ? "is" : "are"} cited in the text but never defined. Add the source yourself, or remove the markers. Nothing is filled in for you.`,
    { label: "Remove the unresolved markers", edits },
  );
  return footnotes;
}

const markerLabel = /^[\p{L}\p{N}_.:-]+$/u;

/** A run "a-z", "A-F" or "0-9": a character class, not a footnote label. */
function hasCharacterRange(label: string): boolean {
  for (let i = 1; i + 1 < label.length; i++) {
    if (label[i] !== "-") continue;
    const a = label[i - 1];
    const b = label[i + 1];
    const same =
      (a >= "0" && a <= "9" && b >= "0" && b <= "9") ||
      (a >= "a" && a <= "z" && b >= "a" && b <= "z") ||
      (a >= "A" && a <= "Z" && b >= "A" && b <= "Z");
    if (same && a <= b) return true;
  }
  return false;
}

/**
 * Whether "[^label]" plainly is a footnote marker: a label of letters,
 * digits and "_ . : -" that holds no character range and is not followed by
 * a repetition sign, as a negated character class in prose would be.
 */
function looksLikeMarker(label: string, after: string | undefined): boolean {
  if (!markerLabel.test(label) || hasCharacterRange(label)) return false;
  return after !== "+" && after !== "*" && after !== "?" && after !== "{";
}

/**
 * Every "[^label]:" anywhere in the text, fenced lines included, with the
 * first line and text after the colon. The engine can define no other label.
 */
function definitionCandidates(lines: string[], index: LineIndex): Map<string, { line: number; text: string }> {
  const found = new Map<string, { line: number; text: string }>();
  for (const i of index.holding("]:")) {
    const line = lines[i];
    let at = line.indexOf("[^");
    let stop = -1;
    while (at !== -1) {
      // The engine's label runs to the first "]" and holds no space.
      if (stop < at + 2) {
        stop = at + 2;
        while (stop < line.length && line[stop] !== "]" && line[stop] !== " ") stop++;
      }
      if (stop > at + 2 && line[stop] === "]" && line[stop + 1] === ":") {
        const label = line.slice(at + 2, stop);
        if (!found.has(label)) {
          let t = stop + 2;
          while (t < line.length && isSpace(line[t])) t++;
          found.set(label, { line: i, text: line.slice(t) });
        }
      }
      at = line.indexOf("[^", at + 1);
    }
  }
  return found;
}

/** Whether the line is indented four columns or more inside its quotes: it may be indented code. */
function indentedCode(line: string): boolean {
  const rest = line.slice(quoteMarkers(line).end);
  let width = 0;
  for (const ch of rest) {
    if (ch === " ") width++;
    else if (ch === "\t") width += 4 - (width % 4);
    else break;
    if (width >= 4) return true;
  }
  return false;
}

const htmlStart = /^\s{0,3}<[A-Za-z/!?]/;

/**
 * Front matter at the top or raw HTML blocks anywhere: the engine shows their
 * lines as written. `candidates`: the lines that hold "<", when known;
 * `inside`: the lines come from further down a text, where no front matter is.
 */
export function mightHoldLiteralBlocks(lines: readonly string[], candidates?: readonly number[], inside = false): boolean {
  if (!inside && lines[0].trimEnd() === "---") return true;
  const starts = (line: string) => htmlStart.test(line.slice(quoteMarkers(line).end));
  if (candidates) return candidates.some((i) => starts(lines[i]));
  return lines.some((line) => line.includes("<") && starts(line));
}
