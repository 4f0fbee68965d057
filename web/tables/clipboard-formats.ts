/**
 * Table clipboard flavours without any clipboard: reading pasted pipe tables,
 * HTML tables and tab-separated text into a grid of cells, writing
 * tab-separated values, and fitting a pasted grid into a table model.
 *
 * Pasted HTML comes from other programs and is never trusted: it is parsed
 * into an inert document (no scripts run, nothing loads) and only the text
 * content of its cells is read; none of it is ever put into the page.
 */
import { parseTable, type Alignment, type TableModel } from "@/check/table-model";

/** Rows of cell texts; rows may differ in length. */
export type CellGrid = string[][];

export interface TableSize {
  rows: number;
  columns: number;
}

export interface CellPos {
  row: number;
  col: number;
}

/** A rectangle of cells, both corners included. */
export interface CellRange {
  top: number;
  left: number;
  bottom: number;
  right: number;
}

const BR_MARK = "\u0000";
// Merged cells wider than any real table are not expanded (a hostile colspan
// must not make a million empty cells).
const MAX_SPAN = 99;

function spanOf(cell: Element, name: "colspan" | "rowspan"): number {
  const n = Number.parseInt(cell.getAttribute(name) ?? "", 10);
  return Number.isFinite(n) && n > 1 ? Math.min(n, MAX_SPAN) : 1;
}

/** The text of one cell: breaks become `joiner`, other white space one space. */
function cellText(cell: Element, joiner: string): string {
  // Work on a copy so the parsed document stays as it was.
  const copy = cell.cloneNode(true) as Element;
  for (const br of Array.from(copy.querySelectorAll("br"))) br.replaceWith(BR_MARK);
  const text = (copy.textContent ?? "").replace(/\s+/g, " ").trim();
  return text.replace(/\s*\u0000\s*/g, joiner);
}

/**
 * Cells of the first table of an HTML text, header, body and footer rows
 * alike. Merged cells keep the columns in line: a cell spanning several
 * columns or rows is followed by (or leaves below it) empty cells, as a
 * spreadsheet shows them.
 */
export function parseHtmlTable(html: string, joiner: string): CellGrid {
  const doc = new DOMParser().parseFromString(html, "text/html");
  const table = doc.querySelector("table");
  if (!table) return [];
  const grid: CellGrid = [];
  // Columns taken in later rows by cells with a row span: row index → columns.
  const taken = new Map<number, Set<number>>();
  const rows = Array.from((table as HTMLTableElement).rows);
  rows.forEach((tr, r) => {
    const row: string[] = [];
    const busy = taken.get(r) ?? new Set<number>();
    let col = 0;
    const skipBusy = () => {
      while (busy.has(col)) {
        row[col] = "";
        col++;
      }
    };
    for (const cell of Array.from(tr.cells)) {
      skipBusy();
      const colspan = spanOf(cell, "colspan");
      const rowspan = Math.min(spanOf(cell, "rowspan"), rows.length - r);
      row[col] = cellText(cell, joiner);
      for (let k = 1; k < colspan; k++) row[col + k] = "";
      for (let dr = 1; dr < rowspan; dr++) {
        const set = taken.get(r + dr) ?? new Set<number>();
        for (let k = 0; k < colspan; k++) set.add(col + k);
        taken.set(r + dr, set);
      }
      col += colspan;
    }
    skipBusy();
    grid.push(Array.from(row, (c) => c ?? ""));
  });
  return grid;
}

/**
 * Tab-separated text as a spreadsheet writes it: a field that starts with a
 * double quote is quoted ("" inside stands for one quote) and may hold tabs and
 * line breaks. Fields are trimmed; a line break inside one becomes "<br>".
 */
export function readTabSeparated(text: string): CellGrid {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = "";
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"') {
        if (text[i + 1] === '"') {
          field += '"';
          i++;
        } else quoted = false;
      } else field += ch;
      continue;
    }
    if (ch === '"' && field === "") quoted = true;
    else if (ch === "\t") {
      row.push(field);
      field = "";
    } else if (ch === "\n") {
      row.push(field);
      rows.push(row);
      row = [];
      field = "";
    } else if (ch !== "\r") field += ch;
  }
  row.push(field);
  rows.push(row);
  if (rows.length > 1 && rows[rows.length - 1].every((f) => f === "")) rows.pop();
  return rows.map((r) => r.map((f) => f.trim().replace(/\s*\n\s*/g, "<br>")));
}

/** One tab-separated field, quoted when a spreadsheet would need it. */
function tsvField(cell: string): string {
  return /[\t\n\r"]/.test(cell) ? '"' + cell.replace(/"/g, '""') + '"' : cell;
}

/** Cells joined with tabs, rows with line feeds. */
export function writeTabSeparated(grid: CellGrid): string {
  return grid.map((row) => row.map(tsvField).join("\t")).join("\n");
}

const tableStartTag = /<table[\s>]/i;

/**
 * The grid a paste brings, or null when the clipboard holds no table and the
 * text should go into the cell as it is. A pipe table wins over HTML (its
 * header row is pasted as an ordinary row), HTML over tab-separated text.
 */
export function gridFromClipboard(plainText: string, html: string): CellGrid | null {
  const plain = plainText.replace(/\r\n?/g, "\n");
  let grid: CellGrid | null = null;
  if (plain.includes("|")) grid = parseTable(plain.trim())?.rows ?? null;
  if (!grid && tableStartTag.test(html)) grid = parseHtmlTable(html, "<br>");
  if (!grid && plain.includes("\t")) grid = readTabSeparated(plain);
  if (!grid || grid.length === 0) return null;
  if (grid.length === 1 && grid[0].length < 2) return null;
  return grid;
}

/** A grid as a table: the first row is the header, no column aligned. */
export function gridToModel(grid: CellGrid): TableModel | null {
  const columns = grid.reduce((w, r) => Math.max(w, r.length), 0);
  if (grid.length === 0 || columns === 0) return null;
  return {
    align: Array.from({ length: columns }, () => null),
    rows: grid.map((r) => Array.from({ length: columns }, (_, j) => r[j] ?? "")),
  };
}

/**
 * Reads whatever table the clipboard holds into a model: a pipe table keeps
 * its alignments; an HTML or tab-separated table gets its first row as header.
 */
export function readClipboardTable(plainText: string, html: string): TableModel | null {
  const plain = plainText.replace(/\r\n?/g, "\n");
  if (plain.includes("|")) {
    const model = parseTable(plain.trim());
    if (model) return model;
  }
  const grid = gridFromClipboard(plain, html);
  return grid ? gridToModel(grid) : null;
}

/** The selected rectangle as a table of its own; its first row is the header. */
export function subTable(model: TableModel, range: CellRange): TableModel {
  const cols: number[] = [];
  for (let j = range.left; j <= range.right; j++) cols.push(j);
  const align: Alignment[] = cols.map((j) => model.align[j] ?? null);
  const rows: string[][] = [];
  for (let i = range.top; i <= range.bottom; i++) rows.push(cols.map((j) => model.rows[i]?.[j] ?? ""));
  return { align, rows };
}

/**
 * Lays a pasted grid over the model with its top-left cell at `origin`,
 * growing the table where the grid reaches beyond it. Cells the grid does not
 * cover keep their text; new columns are not aligned. Answers the new model
 * and the pasted rectangle.
 */
export function pasteGrid(model: TableModel, grid: CellGrid, origin: CellPos): { model: TableModel; range: CellRange } {
  const w = grid.reduce((m, r) => Math.max(m, r.length), 0);
  const columns = Math.max(model.align.length, origin.col + w);
  const rowCount = Math.max(model.rows.length, origin.row + grid.length);
  const align: Alignment[] = Array.from({ length: columns }, (_, j) => model.align[j] ?? null);
  const rows: string[][] = [];
  for (let i = 0; i < rowCount; i++) {
    const row: string[] = [];
    for (let j = 0; j < columns; j++) {
      const pasted = grid[i - origin.row]?.[j - origin.col];
      row.push(pasted ?? model.rows[i]?.[j] ?? "");
    }
    rows.push(row);
  }
  return {
    model: { align, rows },
    range: { top: origin.row, left: origin.col, bottom: origin.row + grid.length - 1, right: origin.col + w - 1 },
  };
}
