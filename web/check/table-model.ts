/**
 * Markdown pipe tables as a grid model, read from and written back to source.
 * `splitTableRow` is the single row splitter shared by the table editor and the
 * document check, so both always agree on how many cells a row has.
 */

export type Alignment = "left" | "center" | "right" | null;

export interface TableModel {
  /** One entry per column; its length is the column count. */
  align: Alignment[];
  /** Row 0 is the header; every row has one cell text per column. */
  rows: string[][];
}

/**
 * Characters that take two columns in a monospaced view: Hangul Jamo, CJK
 * radicals to Yi, Hangul syllables, CJK compatibility ideographs and forms,
 * full-width forms, pictographs and emoji, supplementary ideographs.
 */
export const wideCharPattern =
  /[\u1100-\u115F\u2E80-\uA4CF\uAC00-\uD7A3\uF900-\uFAFF\uFE30-\uFE4F\uFF00-\uFF60\uFFE0-\uFFE6\u{1F300}-\u{1FAFF}\u{20000}-\u{3FFFD}]/u;

function isWide(cp: number): boolean {
  return (
    (cp >= 0x1100 && cp <= 0x115f) ||
    (cp >= 0x2e80 && cp <= 0xa4cf) ||
    (cp >= 0xac00 && cp <= 0xd7a3) ||
    (cp >= 0xf900 && cp <= 0xfaff) ||
    (cp >= 0xfe30 && cp <= 0xfe4f) ||
    (cp >= 0xff00 && cp <= 0xff60) ||
    (cp >= 0xffe0 && cp <= 0xffe6) ||
    (cp >= 0x1f300 && cp <= 0x1faff) ||
    (cp >= 0x20000 && cp <= 0x3fffd)
  );
}

const MAYBE_WIDE = /[^\u0000-\u10ff]/;

/** Column width of a text: wide characters count 2, every other code point 1. */
export function displayWidth(text: string): number {
  // Below U+1100 nothing is wide and every character is one code unit.
  if (!MAYBE_WIDE.test(text)) return text.length;
  let width = 0;
  for (const ch of text) width += isWide(ch.codePointAt(0)!) ? 2 : 1;
  return width;
}

/**
 * Cells of one table row, untrimmed. One outer pipe at each end is dropped
 * (a final "\|" belongs to the last cell); "\|" stays in its cell as written.
 * Code spans get no special treatment, matching how the renderer counts cells.
 */
export function splitTableRow(line: string, limit = Infinity): string[] {
  let s = line.trim();
  if (s.startsWith("|")) s = s.slice(1);
  if (s.endsWith("|") && !s.endsWith("\\|")) s = s.slice(0, -1);
  const cells: string[] = [];
  let start = 0;
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i);
    if (c === 0x5c /* \ */ && s.charCodeAt(i + 1) === 0x7c /* | */) {
      i++;
      continue;
    }
    if (c === 0x7c) {
      cells.push(s.slice(start, i));
      if (cells.length >= limit) return cells;
      start = i + 1;
    }
  }
  cells.push(s.slice(start));
  return cells;
}

/** Alignment written in one divider cell. */
export function cellAlignment(cell: string): Alignment {
  const c = cell.trim();
  const first = c.startsWith(":");
  const last = c.endsWith(":");
  if (first && last) return "center";
  if (last) return "right";
  if (first) return "left";
  return null;
}

const delimiterCell = /^:?-+:?$/;

/**
 * Reads a pipe table. The divider row decides whether the text is a table;
 * rows are read as they are. A row with more cells than the divider widens the
 * model (new columns without alignment) so no cell text is ever dropped.
 */
export function parseTable(text: string): TableModel | null {
  const lines = text.split("\n").filter((l) => l.trim() !== "");
  if (lines.length < 2) return null;
  const divider = splitTableRow(lines[1]).map((c) => c.trim());
  if (!divider.every((c) => delimiterCell.test(c))) return null;
  const align = divider.map(cellAlignment);
  const raw = [lines[0], ...lines.slice(2)].map((l) => splitTableRow(l).map((c) => c.trim()));
  let columns = align.length;
  for (const r of raw) columns = Math.max(columns, r.length);
  while (align.length < columns) align.push(null);
  const rows = raw.map((r) => {
    const row = r.slice();
    while (row.length < columns) row.push("");
    return row;
  });
  return { align, rows };
}

/** One line of cell text with every bare pipe escaped. */
function cellSource(text: string): string {
  if (!text.includes("|") && !text.includes("\n")) return text;
  // A white-space run that holds a line break becomes one space.
  const oneLine = text.includes("\n") ? text.replace(/\s+/g, (m) => (m.includes("\n") ? " " : m)) : text;
  let out = "";
  for (let i = 0; i < oneLine.length; i++) {
    const ch = oneLine[i];
    if (ch === "|" && (i === 0 || oneLine[i - 1] !== "\\")) out += "\\|";
    else out += ch;
  }
  return out;
}

function padCell(text: string, width: number, align: Alignment): string {
  const d = width - displayWidth(text);
  const before = align === "right" ? d : align === "center" ? Math.floor(d / 2) : 0;
  return " ".repeat(before) + text + " ".repeat(d - before);
}

function delimiterFor(width: number, align: Alignment): string {
  switch (align) {
    case "center":
      return ":" + "-".repeat(width - 2) + ":";
    case "left":
      return ":" + "-".repeat(width - 1);
    case "right":
      return "-".repeat(width - 1) + ":";
    default:
      return "-".repeat(width);
  }
}

/**
 * Writes the model as an aligned pipe table without a final line break.
 * Rows longer than `align` widen the table (unaligned columns) instead of
 * losing their last cells.
 */
export function formatTable(model: TableModel): string {
  let columns = Math.max(1, model.align.length);
  for (const r of model.rows) columns = Math.max(columns, r.length);
  const align: Alignment[] = [];
  for (let j = 0; j < columns; j++) align.push(model.align[j] ?? null);
  const rows = (model.rows.length ? model.rows : [[]]).map((r) => {
    const out: string[] = [];
    for (let j = 0; j < columns; j++) out.push(cellSource(r[j] ?? ""));
    return out;
  });
  const widths = align.map((_, j) => {
    let w = 3;
    for (const r of rows) w = Math.max(w, displayWidth(r[j]));
    return w;
  });
  const line = (cells: string[]) => "| " + cells.join(" | ") + " |";
  const written = rows.map((r) => line(r.map((c, j) => padCell(c, widths[j], align[j]))));
  const divider = line(widths.map((w, j) => delimiterFor(w, align[j])));
  return [written[0], divider, ...written.slice(1)].join("\n");
}
