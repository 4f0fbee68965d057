/**
 * Footnote references and definitions: every reference whose label nothing
 * defines is reported, and its marker removed by the fix. Which labels are
 * defined is a fact of the whole text; a piece of a longer text is checked
 * with the whole text's facts (`FootnoteContext`), gathered from every
 * piece's own (`PieceFootnotes`) by `footnoteContext`.
 */
import type { EngineFootnotes } from "./engine-footnotes";
import { countPhrase, removeRanges, type FootnoteEntry, type LineEdit, type Recorder } from "./issues";
import { findFootnoteRefs, isSpace, LineIndex, parseFootnoteDef, quoteMarkers, type Range, type TextLines } from "./scan";
/** A label's first definition: its line and the text after the colon. */
export interface FootnoteDefinition {
  line: number;
  text: string;
}

/** What one piece holds, its lines numbered in the whole text. */
export interface PieceFootnotes {
  /** The first definition of each label outside fences, and the first "[^label]:" anywhere. */
  definitions: Map<string, FootnoteDefinition>;
  candidates: Map<string, FootnoteDefinition>;
  /** Every reference outside fences and code spans, before it is weighed. */
  refs: Array<{ label: string; line: number; marker: boolean; indented: boolean }>;
}

/** The whole text's facts a piece's footnotes are read with, lines numbered in the whole text. */
export interface FootnoteContext {
  definitions: Map<string, FootnoteDefinition>;
  candidates: Map<string, FootnoteDefinition>;
  /** Whether the check of the whole asks the engine: then the labels it defines anywhere. */
  engineDefined: Set<string> | null;
  /** The piece's first line in the whole text. */
  offset: number;
}

/** The whole text's definitions and candidates, as gathered so far. */
export type MergedFootnotes = Pick<FootnoteContext, "definitions" | "candidates">;

/**
 * Adds a piece's facts to those of the pieces before it (the first of each
 * label is kept), its lines moved by `offset`.
 */
export function mergeFootnotes(into: MergedFootnotes, piece: PieceFootnotes, offset: number): void {
  for (const [label, d] of piece.definitions) if (!into.definitions.has(label)) into.definitions.set(label, { line: d.line + offset, text: d.text });
  for (const [label, d] of piece.candidates) if (!into.candidates.has(label)) into.candidates.set(label, { line: d.line + offset, text: d.text });
}

/**
 * Whether a reference of the piece makes the check of the whole ask the
 * engine (an unresolved reference to a label written "[^label]:" somewhere,
 * or one that may be indented code), given every piece's facts merged.
 */
export function asksEngine(piece: PieceFootnotes, merged: MergedFootnotes): boolean {
  for (const r of piece.refs) {
    if (merged.definitions.has(r.label)) continue;
    const known = merged.candidates.has(r.label);
    if ((r.marker || known) && (known || r.indented)) return true;
  }
  return false;
}

/** Every label written "[^label" in a text, cited or defined. */
export function footnoteLabels(text: string): Set<string> {
  const labels = new Set<string>();
  for (let at = text.indexOf("[^"); at !== -1; at = text.indexOf("[^", at + 2)) {
    const stop = labelEnd(text, at);
    if (stop > at + 2 && text[stop] === "]") labels.add(text.slice(at + 2, stop));
  }
  return labels;
}

/**
 * The labels of `wanted` written "[^label]:" in a text, each taken as a
 * definition, found by one search: what a stretch shown before the rest is
 * repaired is read with. Fences are not followed, so a label defined only in
 * code counts as defined there.
 */
export function roughFootnotes(text: string, wanted: ReadonlySet<string>): PieceFootnotes {
  const definitions = new Map<string, FootnoteDefinition>();
  for (let at = text.indexOf("[^"); at !== -1 && definitions.size < wanted.size; at = text.indexOf("[^", at + 2)) {
    const stop = labelEnd(text, at);
    if (stop > at + 2 && text[stop] === "]" && text[stop + 1] === ":") {
      const label = text.slice(at + 2, stop);
      if (wanted.has(label) && !definitions.has(label)) definitions.set(label, { line: 0, text: "" });
    }
  }
  return { definitions, candidates: definitions, refs: [] };
}

/** Where the label of a "[^" at `at` ends: at its "]", or at a space or line break that stops it. */
function labelEnd(text: string, at: number): number {
  let stop = at + 2;
  while (stop < text.length && text[stop] !== "]" && text[stop] !== " " && text[stop] !== "\n") stop++;
  return stop;
}

/** A piece's own facts (see `PieceFootnotes`); `base`: its first line in the whole text. */
export function collectFootnotes(lines: TextLines, index: LineIndex, blanked: (line: number) => string, fenced: Uint8Array, base: number): PieceFootnotes {
  const caretLines = index.holding("[^");
  const definitions = new Map<string, FootnoteDefinition>();
  for (const i of caretLines) {
    if (fenced[i]) continue;
    const def = parseFootnoteDef(lines.at(i));
    if (def && !definitions.has(def.label)) definitions.set(def.label, { line: i + base, text: def.text });
  }
  const candidates = new Map<string, FootnoteDefinition>();
  for (const [label, d] of definitionCandidates(lines, index)) candidates.set(label, { line: d.line + base, text: d.text });
  const refs: PieceFootnotes["refs"] = [];
  for (const i of caretLines) {
    const b = blanked(i);
    if (!b.includes("[^")) continue;
    let indented: boolean | null = null;
    for (const ref of findFootnoteRefs(b)) {
      indented ??= indentedCode(lines.at(i));
      refs.push({ label: ref.label, line: i + base, marker: looksLikeMarker(ref.label, b[ref.end]), indented });
    }
  }
  return { definitions, candidates, refs };
}

export function checkFootnotes(
  lines: TextLines,
  index: LineIndex,
  blanked: (line: number) => string,
  fenced: Uint8Array,
  engine: () => EngineFootnotes,
  mightHoldLiteral: () => boolean,
  record: Recorder,
  context?: FootnoteContext,
): FootnoteEntry[] {
  const caretLines = index.holding("[^");
  // The whole text's lines, moved to the piece's.
  const shift = context ? context.offset : 0;
  let definitions: Map<string, FootnoteDefinition>;
  if (context) definitions = context.definitions;
  else {
    definitions = new Map();
    for (const i of caretLines) {
      if (fenced[i]) continue;
      const def = parseFootnoteDef(lines.at(i));
      if (def && !definitions.has(def.label)) definitions.set(def.label, { line: i, text: def.text });
    }
  }

  const entries = new Map<string, FootnoteEntry>();
  const refs: Array<{ label: string; line: number; range: Range }> = [];
  let candidates: Map<string, FootnoteDefinition> | null = context ? context.candidates : null;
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
          definitionLine: def ? def.line - shift : null,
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
    const doubtful = context
      ? context.engineDefined !== null
      : unresolved.some((r) => known.has(r.label) || indentedCode(lines.at(r.line))) || mightHoldLiteral();
    if (doubtful) {
      const answer = engine();
      const defined = context ? context.engineDefined! : answer.defined;
      for (const entry of entries.values()) {
        if (entry.definition === null && defined.has(entry.label)) {
          const found = known.get(entry.label);
          entry.definition = found ? found.text : "";
          entry.definitionLine = found ? found.line - shift : null;
        }
      }
      unresolved = unresolved.filter((r) => !defined.has(r.label) && !answer.literal[r.line]);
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
    .map(([line, ranges]) => ({ start: line, end: line + 1, lines: [removeRanges(lines.at(line), ranges)] }));
  const labels = [...labelSet];
  // The issue points at the first reference of the first undefined label.
  const firstLine = unresolved[0].line;
  const { title, detail } = undefinedNotice(labels);
  record("citation-undefined", "warn", firstLine, unresolved.length, title, detail, { label: "Remove the unresolved markers", edits });
  return footnotes;
}

/** The words of the finding for these undefined labels, in the order first cited. */
export function undefinedNotice(labels: readonly string[]): { title: string; detail: string } {
  const named = labels.map((l) => `[^${l}]`).join(", ");
  return {
    title: `${countPhrase(labels.length, "footnote has", "footnotes have")} no source`,
    detail: `${named} ${labels.length === 1 ? "is" : "are"} cited in the text but never defined. Add the source yourself, or remove the markers. Nothing is filled in for you.`,
  };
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
function definitionCandidates(lines: TextLines, index: LineIndex): Map<string, { line: number; text: string }> {
  const found = new Map<string, { line: number; text: string }>();
  for (const i of index.holding("]:")) {
    const line = lines.at(i);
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

