import { describe, expect, it } from "vitest";
import { TableGrid, type GridHost } from "../grid-controller";
import { dropIndex, dropSlot } from "../grid-grips";
import { formatTable, type TableModel } from "@/check/table-model";
import * as ops from "../grid-ops";

// A 3-column table: header and three body rows, each cell named by its place.
const SOURCE = ["| h0 | h1 | h2 |", "| --- | :-: | --: |", "| a0 | a1 | a2 |", "| b0 | b1 | b2 |", "| c0 | c1 | c2 |"].join("\n");

function open(source = SOURCE) {
  const log: string[] = [];
  const calls = { done: 0, leave: [] as number[] };
  const host: GridHost = {
    onChange: (text) => log.push(text),
    onDone: () => calls.done++,
    onLeave: (d) => calls.leave.push(d),
  };
  const grid = new TableGrid(source, () => host, () => undefined);
  const last = () => log[log.length - 1];
  return { grid, log, calls, last };
}

const column = (m: TableModel, j: number) => m.rows.map((r) => r[j]).join(",");
const names = (m: TableModel) => m.rows.map((r) => r[0]).join(",");

describe("table grid commands", () => {
  it.each([
    // id, active (row, column), first cells of each row or the column afterwards, active afterwards
    ["table-row-above", [0, 1], "h0,,a0,b0,c0", [1, 1]],
    ["table-row-above", [2, 0], "h0,a0,,b0,c0", [2, 0]],
    ["table-row-below", [3, 2], "h0,a0,b0,c0,", [4, 2]],
    ["table-row-up", [1, 0], "h0,a0,b0,c0", [1, 0]],
    ["table-row-up", [3, 0], "h0,a0,c0,b0", [2, 0]],
    ["table-row-down", [0, 0], "h0,a0,b0,c0", [0, 0]],
    ["table-row-down", [3, 0], "h0,a0,b0,c0", [3, 0]],
    ["table-row-down", [1, 0], "h0,b0,a0,c0", [2, 0]],
    ["table-row-delete", [0, 0], "h0,a0,b0,c0", [0, 0]],
    ["table-row-delete", [3, 1], "h0,a0,b0", [2, 1]],
    ["table-row-delete", [2, 1], "h0,a0,c0", [2, 1]],
  ] as const)("%s from %j", (id, [r, c], rows, [ar, ac]) => {
    const { grid } = open();
    grid.activateCell(r, c, "end");
    expect(grid.runTableCommand(id)).toBe(true);
    expect(names(grid.model)).toBe(rows);
    expect([grid.active!.row, grid.active!.column]).toEqual([ar, ac]);
  });

  it.each([
    ["table-column-before", 1, "h0,,h1,h2", 1],
    ["table-column-after", 2, "h0,h1,h2,", 3],
    ["table-column-left", 0, "h0,h1,h2", 0],
    ["table-column-left", 2, "h0,h2,h1", 1],
    ["table-column-right", 2, "h0,h1,h2", 2],
    ["table-column-delete", 1, "h0,h2", 1],
    ["table-column-delete", 2, "h0,h1", 1],
  ] as const)("%s from column %i", (id, c, header, after) => {
    const { grid } = open();
    grid.activateCell(2, c, "end");
    grid.runTableCommand(id);
    expect(grid.model.rows[0].join(",")).toBe(header);
    expect(grid.active!.column).toBe(after);
  });

  it("moves a column with its alignment and writes the table aligned", () => {
    const { grid, last } = open();
    grid.activateCell(1, 2, "end");
    grid.runTableCommand("table-column-left");
    expect(grid.model.align).toEqual([null, "right", "center"]);
    expect(last()).toBe(formatTable(grid.model));
    expect(last().split("\n")[1]).toBe("| --- | --: | :-: |");
  });

  it("deleting rows 0 to 2 keeps the header and deletes rows 1 and 2", () => {
    const { grid } = open();
    grid.activateCell(1, 0, "end");
    grid.setSelection({ top: 0, bottom: 2, left: 0, right: 0 });
    grid.runTableCommand("table-row-delete");
    expect(names(grid.model)).toBe("h0,c0");
    expect(grid.active!.row).toBe(1);
  });

  it("deleting every column deletes the table", () => {
    const { grid, log, calls } = open();
    grid.activateCell(1, 0, "end");
    grid.setSelection({ top: 1, bottom: 1, left: 0, right: 2 });
    grid.runTableCommand("table-column-delete");
    expect(log).toEqual([""]);
    expect(calls.done).toBe(1);
  });

  it("answers nothing without an active cell and false for other ids", () => {
    const { grid } = open();
    expect(grid.runTableCommand("table-row-below")).toBe(false);
    grid.activateCell(1, 1, "end");
    expect(grid.runTableCommand("bold")).toBe(false);
  });
});

describe("table grid keys", () => {
  it.each([
    // word, from, to (row, column, caret)
    ["next", [1, 1], [1, 2, "all"]],
    ["next", [1, 2], [2, 0, "all"]],
    ["previous", [2, 0], [1, 2, "all"]],
    ["previous", [0, 0], [0, 0, "end"]],
    ["left", [1, 1], [1, 0, "end"]],
    ["right", [1, 1], [1, 2, "start"]],
    ["right", [3, 2], [3, 2, "end"]],
    ["enter", [1, 1], [2, 1, "all"]],
    ["down", [1, 1], [2, 1, "start"]],
    ["up", [1, 1], [0, 1, "end"]],
  ] as const)("%s from %j", (word, [r, c], to) => {
    const { grid } = open();
    grid.activateCell(r, c, "end");
    expect(grid.handleCellKey(word)).toBe(true);
    expect([grid.active!.row, grid.active!.column, grid.active!.caret]).toEqual(to);
  });

  it("Tab in the last cell appends a row and moves into its first cell; Enter in the last row keeps the column", () => {
    const { grid } = open();
    grid.activateCell(3, 2, "end");
    grid.handleCellKey("next");
    expect(grid.model.rows.length).toBe(5);
    expect([grid.active!.row, grid.active!.column]).toEqual([4, 0]);
    grid.activateCell(4, 1, "end");
    grid.handleCellKey("enter");
    expect(grid.model.rows.length).toBe(6);
    expect([grid.active!.row, grid.active!.column]).toEqual([5, 1]);
  });

  it("arrows leave the table at its top and bottom rows", () => {
    const { grid, calls } = open();
    grid.activateCell(3, 0, "end");
    grid.handleCellKey("down");
    grid.activateCell(0, 0, "end");
    grid.handleCellKey("up");
    expect(calls.leave).toEqual([1, -1]);
  });

  it("Backspace clears a selection, else deletes text; Escape clears the selection, then closes", () => {
    const { grid, calls } = open();
    grid.activateCell(1, 0, "end");
    expect(grid.handleCellKey("clear")).toBe(false);
    grid.setSelection({ top: 1, bottom: 2, left: 0, right: 1 });
    expect(grid.handleCellKey("clear")).toBe(true);
    expect(grid.model.rows.slice(1, 3)).toEqual([["", "", "a2"], ["", "", "b2"]]);
    expect(grid.selection).toEqual({ top: 1, bottom: 2, left: 0, right: 1 });
    grid.handleCellKey("done");
    expect(grid.selection).toBeNull();
    expect(calls.done).toBe(0);
    grid.handleCellKey("done");
    expect(calls.done).toBe(1);
  });
});

describe("table grid undo", () => {
  it("one visit's typing is one step; structural changes are steps of their own", () => {
    const { grid, last } = open();
    const start = grid.model;
    grid.activateCell(1, 0, "end");
    for (const t of ["a0x", "a0xy", "a0xyz"]) grid.cellTextChanged(t);
    grid.runTableCommand("table-row-below");
    expect(grid.undoModel("undo")).toBe(true);
    expect(grid.model.rows.length).toBe(4);
    expect(grid.model.rows[1][0]).toBe("a0xyz");
    expect(grid.undoModel("undo")).toBe(true);
    expect(grid.model).toEqual(start);
    expect(last()).toBe(formatTable(start));
    // Nothing different left: the document's undo takes over.
    expect(grid.undoModel("undo")).toBe(false);
    expect(grid.undoModel("redo")).toBe(true);
    expect(grid.model.rows[1][0]).toBe("a0xyz");
  });

  it("a new visit to the same cell is a new step", () => {
    const { grid } = open();
    grid.activateCell(1, 0, "end");
    grid.cellTextChanged("one");
    grid.activateCell(1, 0, "end");
    grid.cellTextChanged("two");
    grid.undoModel("undo");
    expect(grid.model.rows[1][0]).toBe("one");
  });

  it("the alignment toggle clears an alignment every column of the range has", () => {
    const { grid } = open();
    grid.activateCell(1, 1, "end");
    grid.setAlignment("center");
    expect(grid.model.align).toEqual([null, null, "right"]);
    grid.setSelection({ top: 1, bottom: 1, left: 0, right: 2 });
    grid.setAlignment("center");
    expect(grid.model.align).toEqual(["center", "center", "center"]);
  });
});

describe("held column widths of a large table", () => {
  it("follow column changes and are dropped by an undo", () => {
    const { grid } = open();
    grid.frame = { widths: [10, 20, 30], rowHeight: 40 };
    grid.activateCell(1, 1, "end");
    grid.runTableCommand("table-column-after");
    expect(grid.frame.widths).toEqual([10, 20, 72, 30]);
    grid.runTableCommand("table-column-left"); // the new column, now active, moves left
    expect(grid.frame!.widths).toEqual([10, 72, 20, 30]);
    grid.runTableCommand("table-column-delete");
    expect(grid.frame!.widths).toEqual([10, 20, 30]);
    grid.runTableCommand("table-row-below");
    expect(grid.frame!.widths).toEqual([10, 20, 30]);
    grid.undoModel("undo");
    expect(grid.frame).toBeNull();
  });
});

describe("table grid pure operations", () => {
  const model = open().grid.model;
  it.each([
    [{ rows: 4, columns: 3 }, 0],
    [{ rows: 2, columns: 3 }, 6],
    [{ rows: 4, columns: 1 }, 8],
  ])("a resize to %j loses %i filled cells", (size, lost) => {
    expect(ops.countLostCells(model, size)).toBe(lost);
    const resized = ops.resizeModel(model, size);
    expect([resized.rows.length, resized.align.length]).toEqual([size.rows, size.columns]);
  });

  it("never changes the model it is given", () => {
    const before = JSON.stringify(model);
    ops.insertRow(model, 1);
    ops.insertColumn(model, 0);
    ops.moveRow(model, 1, 3);
    ops.moveColumn(model, 0, 2);
    ops.clearCells(model, { top: 0, bottom: 3, left: 0, right: 2 });
    ops.setCell(model, 1, 1, "x");
    expect(JSON.stringify(model)).toBe(before);
    expect(column(model, 1)).toBe("h1,a1,b1,c1");
  });

  it.each([
    // slot midpoints, pointer, slot; from, target, index
    [[10, 30, 50], 5, 0],
    [[10, 30, 50], 31, 2],
    [[10, 30, 50], 70, 3],
  ])("drop slot of %j at %i is %i", (mids, pointer, slot) => {
    expect(dropSlot(mids, pointer)).toBe(slot);
  });

  it("dragging row 3 to between rows 1 and 2 moves it to index 2", () => {
    // Body slots are rows 1..3; the line between rows 1 and 2 is slot 1, target 2.
    expect(dropIndex(3, 2)).toBe(2);
    expect(dropIndex(1, 3)).toBe(2);
  });
});
