/**
 * The state and commands of one open table grid: the model with its undo
 * history, the active cell, the cell selection, and every command the grid
 * answers (toolbar, context menu, keys, native menu). The React view reads
 * it and is told to paint again through `notify`; typing in a cell changes
 * the model without a repaint, since only the live cell editor shows it.
 */
import { redo, redoDepth, undo, undoDepth } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import type { CaretTarget } from "@/editor/caret";
import { REDO_EVENT, UNDO_EVENT } from "@/core/undo-fallthrough";
import { toast } from "@/core/toast";
import { formatTable, parseTable, type Alignment, type TableModel } from "@/check/table-model";
import type { CellRange } from "./clipboard-formats";
import { copyWholeTable, pasteCells } from "./table-copy";
import { pickTableSize } from "./size-picker";
import { ModelHistory, NO_GROUP } from "./grid-history";
import * as ops from "./grid-ops";
import { NEW_COLUMN_WIDTH, type GridFrame } from "./grid-window";

/** Command ids the grid answers, in order; all of them are menu command ids too. */
export const tableCommands = [
  "table-row-above",
  "table-row-below",
  "table-column-before",
  "table-column-after",
  "table-row-up",
  "table-row-down",
  "table-column-left",
  "table-column-right",
  "table-row-delete",
  "table-column-delete",
  "table-copy",
  "table-prettify",
  "table-delete",
  "select-line",
  "select-scope",
  "undo",
  "redo",
] as const;

export const TABLE_ALIGNED = "Table source aligned";

export interface ActiveCell {
  row: number;
  column: number;
  caret: CaretTarget;
  /** Rises with every activation; the cell editor is mounted per visit. */
  visit: number;
}

/** What the grid asks of the canvas (the block-editor callbacks). */
export interface GridHost {
  onChange(text: string): void;
  onDone(): void;
  onLeave(direction: -1 | 1): void;
}

/** Key words the cell editor reports (besides menu command ids). */
export type CellKeyWord = "next" | "previous" | "enter" | "done" | "clear" | "up" | "down" | "left" | "right";

export class TableGrid {
  model: TableModel;
  active: ActiveCell | null = null;
  selection: CellRange | null = null;
  /** The live cell editor, while one is mounted. */
  view: EditorView | null = null;
  /** The grid's root element (undo events start from it). */
  root: HTMLElement | null = null;
  /**
   * Held column widths of a large table (see grid-window); column changes
   * carry them along, anything else that may move them drops them to be
   * measured again.
   */
  frame: GridFrame | null = null;
  private visits = 0;
  private readonly history = new ModelHistory();

  constructor(
    initial: string,
    private readonly host: () => GridHost,
    private readonly notify: () => void,
  ) {
    this.model = parseTable(initial) ?? ops.emptyModel();
  }

  /** The selection, else the active cell alone, else none. */
  get range(): CellRange | null {
    if (this.selection) return this.selection;
    const a = this.active;
    return a ? { top: a.row, bottom: a.row, left: a.column, right: a.column } : null;
  }

  // ---- change and activation ----------------------------------------------

  commitModel(model: TableModel, key: number = NO_GROUP): void {
    this.history.record(this.model, key);
    this.model = model;
    this.host().onChange(formatTable(model));
  }

  activateCell(row: number, column: number, caret: CaretTarget): void {
    this.selection = null;
    this.active = { row, column, caret, visit: ++this.visits };
    this.notify();
  }

  setSelection(range: CellRange | null): void {
    this.selection = range;
    this.notify();
  }

  /** The live cell's text changed: one undo step per visit. */
  cellTextChanged(text: string): void {
    const a = this.active;
    if (!a || this.model.rows[a.row]?.[a.column] === text) return;
    const hadSelection = this.selection !== null;
    this.selection = null;
    this.commitModel(ops.setCell(this.model, a.row, a.column, text), a.visit);
    if (hadSelection) this.notify();
  }

  // ---- operations ------------------------------------------------------------

  insertRow(index: number, column: number): void {
    this.commitModel(ops.insertRow(this.model, index));
    this.activateCell(index, column, "start");
  }

  /** Carries the held widths through a change of columns. */
  private widths(change: (widths: number[]) => number[]): void {
    if (this.frame) this.frame = { ...this.frame, widths: change(this.frame.widths.slice()) };
  }

  insertColumn(index: number, row: number): void {
    this.widths((w) => (w.splice(index, 0, NEW_COLUMN_WIDTH), w));
    this.commitModel(ops.insertColumn(this.model, index));
    this.activateCell(row, index, "start");
  }

  moveRow(from: number, to: number, column: number): void {
    this.commitModel(ops.moveRow(this.model, from, to));
    this.activateCell(to, column, "end");
  }

  moveColumn(from: number, to: number, row: number): void {
    this.widths((w) => (w.splice(to, 0, ...w.splice(from, 1)), w));
    this.commitModel(ops.moveColumn(this.model, from, to));
    this.activateCell(row, to, "end");
  }

  deleteRows(range: CellRange, column: number): void {
    const done = ops.deleteRows(this.model, range);
    if (!done) return;
    this.commitModel(done.model);
    this.activateCell(done.row, column, "end");
  }

  deleteColumns(range: CellRange, row: number): void {
    const done = ops.deleteColumns(this.model, range);
    if (done === "table") return this.deleteTable();
    this.widths((w) => w.filter((_, j) => j < range.left || j > range.right));
    this.commitModel(done.model);
    this.activateCell(row, done.column, "end");
  }

  clearCells(range: CellRange): void {
    this.commitModel(ops.clearCells(this.model, range));
    const a = this.active;
    if (a) this.activateCell(a.row, a.column, "end");
    this.setSelection(range);
  }

  deleteTable(): void {
    const host = this.host();
    host.onChange("");
    host.onDone();
  }

  async resizeTable(position: { x: number; y: number }): Promise<void> {
    const current = { rows: this.model.rows.length, columns: ops.columnCount(this.model) };
    const size = await pickTableSize(position, current, (s) => ops.countLostCells(this.model, s));
    if (!size || (size.rows === current.rows && size.columns === current.columns)) return;
    this.widths((w) => Array.from({ length: size.columns }, (_, j) => w[j] ?? NEW_COLUMN_WIDTH));
    this.commitModel(ops.resizeModel(this.model, size));
    const a = this.active;
    this.activateCell(Math.min(a?.row ?? 0, size.rows - 1), Math.min(a?.column ?? 0, size.columns - 1), "end");
  }

  setAlignment(align: Exclude<Alignment, null>): void {
    const range = this.range;
    if (!range) return;
    this.commitModel(ops.toggleAlignment(this.model, range, align));
    this.notify();
  }

  prettifyTable(): void {
    this.host().onChange(formatTable(this.model));
    toast(TABLE_ALIGNED);
  }

  copyWholeTable(): Promise<void> {
    return copyWholeTable(this.model);
  }

  // ---- commands --------------------------------------------------------------

  /** Answers true for every id it handles, also when a guard made it do nothing. */
  runTableCommand(id: string): boolean {
    const a = this.active;
    if (!a) return false;
    const { row: r, column: c } = a;
    const L = ops.lastRow(this.model);
    const C = ops.columnCount(this.model);
    switch (id) {
      case "table-row-above": this.insertRow(Math.max(1, r), c); break;
      case "table-row-below": this.insertRow(r + 1, c); break;
      case "table-column-before": this.insertColumn(c, r); break;
      case "table-column-after": this.insertColumn(c + 1, r); break;
      case "table-row-up": if (r > 1) this.moveRow(r, r - 1, c); break;
      case "table-row-down": if (r > 0 && r < L) this.moveRow(r, r + 1, c); break;
      case "table-column-left": if (c > 0) this.moveColumn(c, c - 1, r); break;
      case "table-column-right": if (c < C - 1) this.moveColumn(c, c + 1, r); break;
      case "table-row-delete": this.deleteRows(this.range!, c); break;
      case "table-column-delete": this.deleteColumns(this.range!, r); break;
      case "table-copy": void this.copyWholeTable(); break;
      case "table-prettify": this.prettifyTable(); break;
      case "table-delete": this.deleteTable(); break;
      case "select-line": this.setSelection({ top: r, bottom: r, left: 0, right: C - 1 }); break;
      case "select-scope": {
        const view = this.view;
        if (view) view.dispatch({ selection: { anchor: 0, head: view.state.doc.length } });
        this.setSelection(null);
        break;
      }
      case "undo":
      case "redo": this.historyCommand(id); break;
      default: return false;
    }
    return true;
  }

  /** The cell editor's own history first; else an undo event from the root. */
  private historyCommand(kind: "undo" | "redo"): void {
    const view = this.view;
    if (view && (kind === "undo" ? undoDepth : redoDepth)(view.state) > 0) {
      (kind === "undo" ? undo : redo)(view);
      return;
    }
    this.root?.dispatchEvent(new Event(kind === "undo" ? UNDO_EVENT : REDO_EVENT, { bubbles: true }));
  }

  /**
   * Answers an undo or redo event from the model stacks; false when they hold
   * no different model (the event then goes on to the document's history).
   */
  undoModel(kind: "undo" | "redo"): boolean {
    const model = kind === "undo" ? this.history.undo(this.model) : this.history.redo(this.model);
    if (!model) return false;
    this.frame = null;
    this.model = model;
    this.selection = null;
    this.host().onChange(formatTable(model));
    const a = this.active;
    if (a) this.activateCell(Math.min(a.row, ops.lastRow(model)), Math.min(a.column, ops.columnCount(model) - 1), "end");
    else this.notify();
    return true;
  }

  handleCellKey(word: string): boolean {
    const a = this.active;
    if (word === "clear") {
      if (!this.selection) return false;
      this.clearCells(this.selection);
      return true;
    }
    if (word === "done") {
      if (this.selection) this.setSelection(null);
      else this.host().onDone();
      return true;
    }
    if ((tableCommands as readonly string[]).includes(word)) return this.runTableCommand(word);
    if (!a) return false;
    const { row: r, column: c } = a;
    const L = ops.lastRow(this.model);
    const go = (to: { row: number; column: number } | null, caret: CaretTarget) => {
      if (to) this.activateCell(to.row, to.column, caret);
    };
    switch (word) {
      case "next": {
        const to = ops.nextCell(this.model, r, c);
        if (to) go(to, "all");
        else this.insertRow(L + 1, 0);
        return true;
      }
      case "enter":
        if (r < L) go({ row: r + 1, column: c }, "all");
        else this.insertRow(L + 1, c);
        return true;
      case "previous": go(ops.previousCell(this.model, r, c), "all"); return true;
      case "left": go(ops.previousCell(this.model, r, c), "end"); return true;
      case "right": go(ops.nextCell(this.model, r, c), "start"); return true;
      case "down":
        if (r < L) go({ row: r + 1, column: c }, "start");
        else this.host().onLeave(1);
        return true;
      case "up":
        if (r > 0) go({ row: r - 1, column: c }, "end");
        else this.host().onLeave(-1);
        return true;
    }
    return false;
  }

  /** A paste into the live cell: a table on the clipboard goes into the grid, growing it. */
  pasteCells(event: ClipboardEvent): boolean {
    const a = this.active;
    if (!a) return false;
    const origin = this.selection
      ? { row: this.selection.top, col: this.selection.left }
      : { row: a.row, col: a.column };
    const pasted = pasteCells(event, this.model, origin);
    if (!pasted) return false;
    this.widths((w) => Array.from(pasted.model.align, (_, j) => w[j] ?? NEW_COLUMN_WIDTH));
    this.commitModel(pasted.model);
    this.activateCell(origin.row, origin.col, "end");
    this.setSelection(pasted.range);
    return true;
  }
}
