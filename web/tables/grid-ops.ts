/**
 * The grid editor's changes to a table model, without any view: every
 * structural operation answers a new model (the old one is never touched, so
 * undo snapshots stay intact) and, where the editor moves on afterwards, the
 * cell to activate.
 */
import type { CellRange, TableSize } from "./clipboard-formats";
import type { Alignment, TableModel } from "@/check/table-model";
import { filledCellsOutside } from "./size-picker-state";

/** A cell to activate and where its caret goes. */
export interface CellTarget {
  row: number;
  column: number;
  caret: "start" | "end" | "all";
}

export const columnCount = (model: TableModel): number => model.align.length;
export const lastRow = (model: TableModel): number => model.rows.length - 1;

/** The model a block opens with: its table, or one empty cell when it is none. */
export function emptyModel(): TableModel {
  return { align: [null], rows: [[""]] };
}

export function setCell(model: TableModel, row: number, column: number, text: string): TableModel {
  const rows = model.rows.slice();
  const cells = rows[row].slice();
  cells[column] = text;
  rows[row] = cells;
  return { align: model.align, rows };
}

export function insertRow(model: TableModel, index: number): TableModel {
  const rows = model.rows.slice();
  rows.splice(index, 0, Array.from({ length: columnCount(model) }, () => ""));
  return { align: model.align, rows };
}

export function insertColumn(model: TableModel, index: number): TableModel {
  const align = model.align.slice();
  align.splice(index, 0, null);
  const rows = model.rows.map((r) => {
    const cells = r.slice();
    cells.splice(index, 0, "");
    return cells;
  });
  return { align, rows };
}

function moved<T>(list: readonly T[], from: number, to: number): T[] {
  const out = list.slice();
  const [item] = out.splice(from, 1);
  out.splice(to, 0, item);
  return out;
}

export function moveRow(model: TableModel, from: number, to: number): TableModel {
  return { align: model.align, rows: moved(model.rows, from, to) };
}

export function moveColumn(model: TableModel, from: number, to: number): TableModel {
  return { align: moved(model.align, from, to), rows: model.rows.map((r) => moved(r, from, to)) };
}

/**
 * Removes the body rows of the range (the header row is never deleted).
 * Null when the range holds only the header. `row` is the row to activate.
 */
export function deleteRows(model: TableModel, range: CellRange): { model: TableModel; row: number } | null {
  const first = Math.max(1, range.top);
  if (first > range.bottom) return null;
  const L = lastRow(model);
  const bottom = Math.min(range.bottom, L);
  const rows = model.rows.filter((_, i) => i < first || i > bottom);
  return { model: { align: model.align, rows }, row: Math.min(first, L - (bottom - first + 1)) };
}

/**
 * Removes the columns of the range; "table" when that would be every column
 * (the whole table goes). `column` is the column to activate.
 */
export function deleteColumns(model: TableModel, range: CellRange): { model: TableModel; column: number } | "table" {
  const C = columnCount(model);
  const left = Math.max(0, range.left);
  const right = Math.min(range.right, C - 1);
  if (left <= 0 && right >= C - 1) return "table";
  const keep = (_: unknown, j: number) => j < left || j > right;
  return {
    model: { align: model.align.filter(keep), rows: model.rows.map((r) => r.filter(keep)) },
    column: Math.min(left, C - 2 - (right - left)),
  };
}

export function clearCells(model: TableModel, range: CellRange): TableModel {
  const rows = model.rows.map((r, i) =>
    i < range.top || i > range.bottom ? r : r.map((cell, j) => (j < range.left || j > range.right ? cell : "")),
  );
  return { align: model.align, rows };
}

/** Cut or extended to the size; new cells are empty, new columns not aligned. */
export function resizeModel(model: TableModel, size: TableSize): TableModel {
  const align = Array.from({ length: size.columns }, (_, j) => model.align[j] ?? null);
  const rows = Array.from({ length: size.rows }, (_, i) =>
    Array.from({ length: size.columns }, (_, j) => model.rows[i]?.[j] ?? ""),
  );
  return { align, rows };
}

/** The filled cells a resize to the size would remove. */
export function countLostCells(model: TableModel, size: TableSize): number {
  return filledCellsOutside(model.rows, size);
}

/** True when every column of the range has the alignment. */
export function rangeAligned(model: TableModel, range: CellRange, align: Alignment): boolean {
  for (let j = range.left; j <= range.right; j++) if (model.align[j] !== align) return false;
  return true;
}

/** Sets the alignment on every column of the range, or clears it when all have it already. */
export function toggleAlignment(model: TableModel, range: CellRange, align: Exclude<Alignment, null>): TableModel {
  const next = rangeAligned(model, range, align) ? null : align;
  return { align: model.align.map((a, j) => (j >= range.left && j <= range.right ? next : a)), rows: model.rows };
}

export function nextCell(model: TableModel, row: number, column: number): { row: number; column: number } | null {
  if (column + 1 < columnCount(model)) return { row, column: column + 1 };
  if (row < lastRow(model)) return { row: row + 1, column: 0 };
  return null;
}

export function previousCell(model: TableModel, row: number, column: number): { row: number; column: number } | null {
  if (column > 0) return { row, column: column - 1 };
  if (row > 0) return { row: row - 1, column: columnCount(model) - 1 };
  return null;
}

/** The cell an editor opened with a non-point caret starts in. */
export function firstCell(model: TableModel, caret: unknown): CellTarget {
  if (caret === "end") return { row: lastRow(model), column: columnCount(model) - 1, caret: "end" };
  if (caret === "start") return { row: 0, column: 0, caret: "all" };
  return { row: model.rows.length > 1 ? 1 : 0, column: 0, caret: caret === "all" ? "all" : "end" };
}

export function sameModel(a: TableModel, b: TableModel): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

/** The rectangle spanned by two cells. */
export function spanRange(a: { row: number; column: number }, b: { row: number; column: number }): CellRange {
  return {
    top: Math.min(a.row, b.row),
    bottom: Math.max(a.row, b.row),
    left: Math.min(a.column, b.column),
    right: Math.max(a.column, b.column),
  };
}

export function inRange(range: CellRange | null, row: number, column: number): boolean {
  return !!range && row >= range.top && row <= range.bottom && column >= range.left && column <= range.right;
}
