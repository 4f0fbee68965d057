// Flowchart source edits behind the figure editor's tools: the direction,
// a new connected step, and finding a node's label in the source so that a
// field over the drawing can rewrite it. Pure.

export type Direction = "TB" | "TD" | "BT" | "RL" | "LR";

const flowchartHeader = /^([ \t]*(?:flowchart|graph)\b[ \t]*)(TB|TD|BT|RL|LR)?/m;

/** Shapes in the order they are tried: opening and closing delimiters. */
export const nodeShapes: readonly (readonly [string, string])[] = [
  ["(((", ")))"],
  ["((", "))"],
  ["([", "])"],
  ["[[", "]]"],
  ["[(", ")]"],
  ["[/", "/]"],
  ["[/", "\\]"],
  ["[\\", "\\]"],
  ["[\\", "/]"],
  ["{{", "}}"],
  ["[", "]"],
  ["(", ")"],
  ["{", "}"],
  [">", "]"],
];

export const flowStatementPattern =
  /^\s*(?:%%|(?:subgraph|end|classDef|class|style|linkStyle|click|direction|flowchart|graph)\b)/;

export const labelQuoteChars = '()[]{}|"<>';

/** The direction of a flowchart ("TB" when not written), or null for other diagrams. */
export function flowDirection(body: string): Direction | null {
  const m = flowchartHeader.exec(body);
  if (!m) return null;
  return (m[2] as Direction | undefined) ?? "TB";
}

export function setDirection(body: string, direction: Direction): string {
  return body.replace(flowchartHeader, (_all, prefix: string) => `${prefix.replace(/\s+$/, "")} ${direction}`);
}

/** Mermaid node ids of the drawing's nodes, in document order. */
export function drawnNodeIds(svgIds: readonly string[]): string[] {
  const out: string[] = [];
  for (const id of svgIds) {
    const m = /-flowchart-(.+)-\d+$/.exec(id);
    if (m) out.push(m[1]);
  }
  return out;
}

/** The id of a new step: a free letter, else N and a free number. */
export function newNodeId(ids: readonly string[]): string {
  for (let c = 65; c <= 90; c++) {
    const letter = String.fromCharCode(c);
    if (!ids.includes(letter)) return letter;
  }
  for (let n = ids.length + 1; ; n++) if (!ids.includes(`N${n}`)) return `N${n}`;
}

/** The body with a new step linked from `from` (when given); answers the new id too. */
export function addStep(body: string, ids: readonly string[], from: string | null): { body: string; id: string } {
  const id = newNodeId(ids);
  const trimmed = body.replace(/\s+$/, "");
  const lines = trimmed.split("\n");
  const indent = lines.length === 1 ? "  " : (/^[ \t]*/.exec(lines[lines.length - 1])?.[0] ?? "");
  const line = `${indent}${from ? `${from} --> ` : ""}${id}[New step]`;
  return { body: `${trimmed}\n${line}`, id };
}

/** A label as written in the source: quoted when it holds a delimiter. */
export function quoteLabel(text: string, force = false): string {
  const needs = force || [...text].some((c) => labelQuoteChars.includes(c));
  return needs ? `"${text.replace(/"/g, "#quot;")}"` : text;
}

export interface LabelTarget {
  from: number;
  to: number;
  text: string;
  /** The source text that replaces [from, to) for a new label. */
  wrap: (text: string) => string;
  /** The source when editing began. */
  base: string;
  /** The text in the field. */
  value: string;
  /** The node id, or null when the label was found by its text. */
  node: string | null;
}

/** The source with the inside of quotes and brackets blanked, so ids inside labels are not found. */
export function maskLabels(source: string): string {
  let masked = source;
  const blank = (pattern: RegExp) => {
    masked = masked.replace(pattern, (m) => m[0] + " ".repeat(m.length - 2) + m[m.length - 1]);
  };
  blank(/"[^"\n]*"/g);
  blank(/\[[^\]\n]*\]/g);
  blank(/\{[^}\n]*\}/g);
  blank(/\|[^|\n]*\|/g);
  blank(/\([^)\n]*\)/g);
  return masked;
}

function escapeRegExp(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** The label of node `id` in the source, or null when it cannot be located. */
export function labelById(source: string, id: string): LabelTarget | null {
  const masked = maskLabels(source);
  const at: number[] = [];
  const pattern = new RegExp(`(?<![\\w-])${escapeRegExp(id)}(?![\\w-])`, "g");
  for (const m of masked.matchAll(pattern)) at.push(m.index);
  for (const pos of at) {
    const after = pos + id.length;
    for (const [open, close] of nodeShapes) {
      if (!source.startsWith(open, after)) continue;
      const from = after + open.length;
      let to: number;
      let text: string;
      let quoted = false;
      if (source[from] === '"') {
        const end = source.indexOf('"', from + 1);
        if (end === -1) continue;
        to = end + 1;
        text = source.slice(from + 1, end).replace(/#quot;/g, '"');
        quoted = true;
      } else {
        to = source.indexOf(close, from);
        if (to === -1) continue;
        text = source.slice(from, to).trim();
      }
      if (!source.startsWith(close, to) || source.slice(from, to).includes("\n")) continue;
      return {
        from,
        to,
        text,
        wrap: (t) => quoteLabel(t, quoted),
        base: source,
        value: text,
        node: id,
      };
    }
  }
  for (const pos of at) {
    const lineStart = source.lastIndexOf("\n", pos - 1) + 1;
    if (flowStatementPattern.test(source.slice(lineStart, pos + id.length))) continue;
    return {
      from: pos,
      to: pos + id.length,
      text: id,
      wrap: (t) => `${id}[${quoteLabel(t)}]`,
      base: source,
      value: id,
      node: id,
    };
  }
  return null;
}

/**
 * A label found by its text: the one whole-word occurrence, or the one at
 * `index` when the source holds as many occurrences as the drawing shows.
 */
export function labelByText(source: string, label: string, index: number, drawn: number): LabelTarget | null {
  if (!label) return null;
  const pattern = new RegExp(`(?<!\\w)${escapeRegExp(label)}(?!\\w)`, "g");
  const at = [...source.matchAll(pattern)].map((m) => m.index);
  let pos: number | undefined;
  if (at.length === 1) pos = at[0];
  else if (at.length === drawn && index >= 0) pos = at[index];
  if (pos === undefined) return null;
  return { from: pos, to: pos + label.length, text: label, wrap: (t) => t, base: source, value: label, node: null };
}

/** The source with a label target's range rewritten for a new text. */
export function applyLabel(target: LabelTarget, text: string): string {
  return target.base.slice(0, target.from) + target.wrap(text) + target.base.slice(target.to);
}
