"use client";
// The table of the grid: header and body rows of memoised cells, so a change
// repaints only the cells it touches. The active cell holds the live editor;
// every other cell shows its text as rendered inline HTML.
import { memo, type CSSProperties, type ReactNode } from "react";
import type { EditorView } from "@codemirror/view";
import type { FormatBarState } from "@/editor/format/tracker";
import type { Alignment, TableModel } from "@/check/table-model";
import type { CellRange } from "./clipboard-formats";
import type { ActiveCell } from "./grid-controller";
import { TableCellEditor } from "./TableCellEditor";
import { isPlainHtml, type CellHtml } from "./cell-html";
import { rowRuns, type GridFrame, type RowWindow } from "./grid-window";

/** What the live cell editor reports to the grid; stable for the editor's life. */
export interface CellEditorHooks {
  onChange(text: string): void;
  onKey(word: string): boolean;
  onPaste(event: ClipboardEvent): boolean;
  onView(view: EditorView | null): void;
  onBar(bar: FormatBarState | null): void;
}

export interface DragMark {
  axis: "row" | "column";
  from: number;
}

interface CellProps {
  text: string;
  row: number;
  column: number;
  align: Alignment;
  selected: boolean;
  dragging: boolean;
  active: ActiveCell | null;
  html: CellHtml;
  hooks: CellEditorHooks;
}

const alignStyle = (align: Alignment): CSSProperties | undefined => (align ? { textAlign: align } : undefined);

const Cell = memo(function Cell({ text, row, column, align, selected, dragging, active, html, hooks }: CellProps) {
  const Tag = row === 0 ? "th" : "td";
  const common = {
    "data-row": row,
    "data-column": column,
    "data-selected": selected ? "" : undefined,
    "data-dragging": dragging ? "" : undefined,
    style: alignStyle(align),
  };
  if (active) {
    return (
      <Tag {...common} data-active="">
        <TableCellEditor key={active.visit} value={text} caret={active.caret} {...hooks} />
      </Tag>
    );
  }
  const shown = html.of(text);
  // Plain text goes in as a text node, cheaper than parsing HTML.
  if (isPlainHtml(shown)) return <Tag {...common}>{shown}</Tag>;
  return <Tag {...common} dangerouslySetInnerHTML={{ __html: shown }} />;
});

interface RowProps {
  cells: readonly string[];
  row: number;
  align: readonly Alignment[];
  active: ActiveCell | null;
  /** The selected columns of this row (left > right: none). */
  selLeft: number;
  selRight: number;
  dragRow: boolean;
  dragColumn: number;
  html: CellHtml;
  hooks: CellEditorHooks;
}

const ALIGN_STYLE: Record<string, string> = { left: "left", center: "center", right: "right" };

/**
 * A row without the live cell, as one HTML text: one parse per row is much
 * cheaper than a component per cell in a large table. The cell HTML is
 * sanitised; everything else written here is numbers and fixed words.
 */
function rowHtml(
  cells: readonly string[],
  row: number,
  align: readonly Alignment[],
  selLeft: number,
  selRight: number,
  dragRow: boolean,
  dragColumn: number,
  html: CellHtml,
): string {
  const tag = row === 0 ? "th" : "td";
  let out = "";
  for (let j = 0; j < align.length; j++) {
    const a = align[j];
    out +=
      `<${tag} data-row="${row}" data-column="${j}"` +
      (j >= selLeft && j <= selRight ? ' data-selected=""' : "") +
      (dragRow || dragColumn === j ? ' data-dragging=""' : "") +
      (a ? ` style="text-align: ${ALIGN_STYLE[a]};"` : "") +
      `>${html.of(cells[j] ?? "")}</${tag}>`;
  }
  return out;
}

const Row = memo(function Row({ cells, row, align, active, selLeft, selRight, dragRow, dragColumn, html, hooks }: RowProps) {
  if (!active) {
    return <tr dangerouslySetInnerHTML={{ __html: rowHtml(cells, row, align, selLeft, selRight, dragRow, dragColumn, html) }} />;
  }
  return (
    <tr>
      {align.map((a, j) => (
        <Cell
          key={j}
          text={cells[j] ?? ""}
          row={row}
          column={j}
          align={a}
          selected={j >= selLeft && j <= selRight}
          dragging={dragRow || dragColumn === j}
          active={active.column === j ? active : null}
          html={html}
          hooks={hooks}
        />
      ))}
    </tr>
  );
});

export interface GridTableProps {
  model: TableModel;
  active: ActiveCell | null;
  selection: CellRange | null;
  drag: DragMark | null;
  html: CellHtml;
  hooks: CellEditorHooks;
  /** Held column widths and the kept rows of a large table; none: every row. */
  frame: GridFrame | null;
  window: RowWindow | null;
}

export function GridTable({ model, active, selection, drag, html, hooks, frame, window }: GridTableProps) {
  const row = (i: number) => {
    const selected = selection && i >= selection.top && i <= selection.bottom ? selection : null;
    return (
      <Row
        key={i}
        cells={model.rows[i]}
        row={i}
        align={model.align}
        active={active && active.row === i ? active : null}
        selLeft={selected ? selected.left : 0}
        selRight={selected ? selected.right : -1}
        dragRow={drag?.axis === "row" && drag.from === i}
        dragColumn={drag?.axis === "column" ? drag.from : -1}
        html={html}
        hooks={hooks}
      />
    );
  };
  const last = model.rows.length - 1;
  const runs = rowRuns(frame ? window : null, last, active ? active.row : -1);
  const body: ReactNode[] = [];
  for (const run of runs) {
    if (run.kind === "rows") for (let i = run.from; i <= run.to; i++) body.push(row(i));
    else
      body.push(
        <tr key={`gap-${body.length}`} data-spacer="" aria-hidden="true" style={{ height: run.count * frame!.rowHeight }}>
          <td colSpan={model.align.length} />
        </tr>,
      );
  }
  const fixed = frame && frame.widths.length === model.align.length ? frame : null;
  return (
    <table style={fixed ? { tableLayout: "fixed", width: fixed.widths.reduce((a, b) => a + b, 0) } : undefined}>
      {fixed && (
        <colgroup>
          {fixed.widths.map((w, j) => (
            <col key={j} style={{ width: w }} />
          ))}
        </colgroup>
      )}
      <thead>{row(0)}</thead>
      <tbody>{body}</tbody>
    </table>
  );
}
