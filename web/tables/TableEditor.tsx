"use client";
// The grid editor of a table block: one live cell editor, rendered inline
// HTML in every other cell, cell selection, grips, toolbar, context menu,
// clipboard and its own undo of whole models. Every change is written out
// as the whole aligned table and handed to the canvas.
import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from "react";
import type { PointerEvent as ReactPointerEvent, MouseEvent as ReactMouseEvent } from "react";
import { isCaretPoint } from "@/editor/caret";
import { doneOnBlur, keepEditorFocus } from "@/editor/blur";
import { REDO_EVENT, UNDO_EVENT } from "@/core/undo-fallthrough";
import type { BlockEditorProps } from "@/editor/protocol";
import { useDocument } from "@/core/render-context";
import { registerCommandHandler } from "@/core/commands";
import { openContextMenu } from "@/ui/context-menu";
import { copySelection } from "./table-copy";
import { TableGrid, tableCommands, type GridHost } from "./grid-controller";
import { firstCell, inRange, spanRange } from "./grid-ops";
import FormatBar from "@/editor/format/FormatBar";
import type { FormatBarState } from "@/editor/format/tracker";
import { cellHtmlCache } from "./cell-html";
import { rowWindow, WINDOW_FROM, type GridFrame, type RowWindow } from "./grid-window";
import { GridTable, type CellEditorHooks, type DragMark } from "./grid-cells";
import { GridGrips } from "./grid-grips";
import { GridToolbar } from "./grid-toolbar";
import { TABLE_MENU_LABEL, tableMenuItems } from "./grid-menu";

type TableEditorProps = Pick<BlockEditorProps, "initial" | "caret" | "line" | "onChange" | "onDone" | "onLeave">;

interface CellPoint {
  row: number;
  column: number;
}

/** The cell of this grid an element lies in. */
function cellOf(root: HTMLElement, target: EventTarget | null): CellPoint | null {
  if (!(target instanceof Element)) return null;
  const el = target.closest<HTMLElement>("[data-row][data-column]");
  if (!el || !root.contains(el)) return null;
  return { row: Number(el.dataset.row), column: Number(el.dataset.column) };
}

/** The body rows near the view, from where the table's body stands now. */
function shownRows(root: HTMLElement, rowHeight: number, lastRow: number): RowWindow | null {
  const body = root.querySelector("tbody");
  if (!body) return null;
  const scroller = root.closest(".tq-canvas");
  const view = scroller ? scroller.getBoundingClientRect() : { top: 0, bottom: window.innerHeight };
  const top = body.getBoundingClientRect().top;
  return rowWindow(view.top - top, view.bottom - top, rowHeight, lastRow);
}

/**
 * The layout of the rendered table a large grid replaces, read while it is
 * still in the page (the grid's first render), so the grid need not show
 * every row once to measure them. Null when it is not there or differs.
 */
function renderedLayout(line: number, columns: number, lastRow: number): { frame: GridFrame; rows: RowWindow | null } | null {
  if (typeof document === "undefined" || lastRow < WINDOW_FROM) return null;
  const block = document.querySelector<HTMLElement>(`.tq-canvas .tq-block[data-kind="table"][data-line="${line}"]:not(.tq-edit)`);
  const heads = block?.querySelectorAll("thead th");
  const body = block?.querySelector("tbody");
  if (!block || !heads || !body || heads.length !== columns || body.rows.length !== lastRow) return null;
  const frame = {
    widths: Array.from(heads, (th) => th.getBoundingClientRect().width),
    rowHeight: body.getBoundingClientRect().height / lastRow,
  };
  return { frame, rows: shownRows(block, frame.rowHeight, lastRow) };
}

const isHistoryKey = (e: KeyboardEvent) => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const k = e.key.toLowerCase();
  if (k === "z") return e.shiftKey ? "redo" : "undo";
  if (k === "y" && !e.shiftKey) return "redo";
  return null;
};

export default function TableEditor(props: TableEditorProps) {
  const latest = useRef(props);
  latest.current = props;
  const [paint, repaint] = useReducer((n: number) => n + 1, 0);
  const [grid] = useState(() => {
    const host: GridHost = {
      onChange: (text) => latest.current.onChange(text),
      onDone: () => latest.current.onDone(),
      onLeave: (d) => latest.current.onLeave(d),
    };
    return new TableGrid(props.initial, () => host, repaint);
  });
  const [firstRows] = useState(() => {
    const found = renderedLayout(props.line, grid.model.align.length, grid.model.rows.length - 1);
    if (found) grid.frame = found.frame;
    return found?.rows ?? null;
  });
  const rootRef = useRef<HTMLDivElement>(null);
  const [root, setRoot] = useState<HTMLDivElement | null>(null);
  const [hovered, setHovered] = useState<CellPoint | null>(null);
  const [drag, setDrag] = useState<DragMark | null>(null);
  const [bar, setBar] = useState<FormatBarState | null>(null);
  const [rowsShown, setRowsShown] = useState<RowWindow | null>(firstRows);
  const windowed = grid.model.rows.length - 1 >= WINDOW_FROM;
  const frame = grid.frame;
  const liveFrame = windowed && frame && frame.widths.length === grid.model.align.length ? frame : null;
  const { inline, preview } = useDocument();
  const html = useMemo(() => {
    const cache = cellHtmlCache(inline, preview);
    cache.prime(grid.model);
    return cache;
  }, [grid, inline, preview]);

  const hooks = useMemo<CellEditorHooks>(
    () => ({
      onChange: (text) => grid.cellTextChanged(text),
      onKey: (word) => grid.handleCellKey(word),
      onPaste: (event) => grid.pasteCells(event),
      onView: (view) => {
        grid.view = view;
      },
      onBar: (next) => setBar(next),
    }),
    [grid],
  );

  // First activation, once: the clicked cell, else by the caret target.
  useLayoutEffect(() => {
    const el = rootRef.current!;
    grid.root = el;
    setRoot(el);
    const caret = latest.current.caret;
    if (isCaretPoint(caret)) {
      // The cell pressed in the rendered table, wherever the grid draws it.
      const pressed = caret.rendered?.cell;
      if (pressed && pressed.row < grid.model.rows.length && pressed.column < grid.model.align.length) {
        return grid.activateCell(pressed.row, pressed.column, caret);
      }
      const hit = cellOf(el, document.elementFromPoint(caret.x, caret.y));
      if (hit) return grid.activateCell(hit.row, hit.column, caret);
    }
    const start = firstCell(grid.model, caret);
    grid.activateCell(start.row, start.column, start.caret);
  }, [grid]);

  // Menu commands reach the grid while it is open; its undo answers first.
  useEffect(() => {
    const stops = tableCommands.map((id) => registerCommandHandler(id, (cmd) => grid.runTableCommand(cmd)));
    return () => stops.forEach((stop) => stop());
  }, [grid]);

  useEffect(() => {
    const el = rootRef.current!;
    const onHistory = (event: Event) => {
      if (grid.undoModel(event.type === UNDO_EVENT ? "undo" : "redo")) event.stopPropagation();
    };
    // A history key outside the cell editor (a toolbar button holds the
    // focus, say) goes through the same path, so one press undoes once.
    const onKey = (event: KeyboardEvent) => {
      const kind = isHistoryKey(event);
      if (!kind || (event.target instanceof Element && event.target.closest(".cm-editor"))) return;
      event.preventDefault();
      event.stopPropagation();
      el.dispatchEvent(new Event(kind === "undo" ? UNDO_EVENT : REDO_EVENT, { bubbles: true }));
    };
    const onClipboard = (event: ClipboardEvent) => {
      copySelection(event, grid.model, grid.selection, () => grid.clearCells(grid.selection!));
    };
    el.addEventListener(UNDO_EVENT, onHistory);
    el.addEventListener(REDO_EVENT, onHistory);
    el.addEventListener("keydown", onKey);
    el.addEventListener("copy", onClipboard, true);
    el.addEventListener("cut", onClipboard, true);
    return () => {
      el.removeEventListener(UNDO_EVENT, onHistory);
      el.removeEventListener(REDO_EVENT, onHistory);
      el.removeEventListener("keydown", onKey);
      el.removeEventListener("copy", onClipboard, true);
      el.removeEventListener("cut", onClipboard, true);
    };
  }, [grid]);

  // A large table is shown whole once (again after an undo), measured, then
  // kept to the rows near the view.
  useLayoutEffect(() => {
    const el = rootRef.current;
    if (!el || !windowed || liveFrame) return;
    const widths = Array.from(el.querySelectorAll("thead th"), (th) => th.getBoundingClientRect().width);
    const body = el.querySelector("tbody");
    const rows = grid.model.rows.length - 1;
    if (!body || !rows) return;
    grid.frame = { widths, rowHeight: body.getBoundingClientRect().height / rows };
    setRowsShown(shownRows(el, grid.frame.rowHeight, rows));
    repaint();
  });

  useEffect(() => {
    const el = rootRef.current;
    if (!el || !liveFrame) return;
    const scroller = el.closest(".tq-canvas") ?? window;
    const follow = () => {
      const next = shownRows(el, liveFrame.rowHeight, grid.model.rows.length - 1);
      setRowsShown((now) => (now && next && now.first === next.first && now.last === next.last ? now : next));
    };
    scroller.addEventListener("scroll", follow, { passive: true });
    window.addEventListener("resize", follow);
    return () => {
      scroller.removeEventListener("scroll", follow);
      window.removeEventListener("resize", follow);
    };
    // Only the row height matters here; held widths may change meanwhile.
  }, [grid, liveFrame?.rowHeight]);

  const onBlur = useMemo(() => doneOnBlur(() => latest.current.onDone()), []);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    keepEditorFocus(event);
    const el = rootRef.current;
    if (event.button !== 0 || !el) return;
    const pressed = cellOf(el, event.target);
    if (!pressed) return;
    const a = grid.active;
    if (event.shiftKey && a && (a.row !== pressed.row || a.column !== pressed.column)) {
      grid.setSelection(spanRange(a, pressed));
      return;
    }
    const inEditor = event.target instanceof Element && event.target.closest(".cm-content");
    const isActive = a && a.row === pressed.row && a.column === pressed.column;
    if (inEditor && isActive) grid.setSelection(null);
    else grid.activateCell(pressed.row, pressed.column, { x: event.clientX, y: event.clientY });
    // Until the button goes up, sweeping over other cells selects the range.
    const onMove = (e: PointerEvent) => {
      const over = cellOf(el, document.elementFromPoint(e.clientX, e.clientY));
      if (!over) return;
      const same = over.row === pressed.row && over.column === pressed.column;
      const next = same ? null : spanRange(pressed, over);
      const now = grid.selection;
      if (JSON.stringify(now) !== JSON.stringify(next)) grid.setSelection(next);
    };
    const onUp = () => {
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
    };
    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
  };

  const onPointerOver = (event: ReactPointerEvent<HTMLDivElement>) => {
    const el = rootRef.current;
    const over = el && cellOf(el, event.target);
    if (over && (over.row !== hovered?.row || over.column !== hovered?.column)) setHovered(over);
  };

  const onContextMenu = (event: ReactMouseEvent<HTMLDivElement>) => {
    const el = rootRef.current;
    const cell = el && cellOf(el, event.target);
    if (!cell) return;
    event.preventDefault();
    const a = grid.active;
    const inSelection = inRange(grid.selection, cell.row, cell.column);
    if (!inSelection && !(a && a.row === cell.row && a.column === cell.column)) {
      grid.activateCell(cell.row, cell.column, "end");
    }
    const range = inSelection ? grid.selection! : { top: cell.row, bottom: cell.row, left: cell.column, right: cell.column };
    const at = { x: event.clientX, y: event.clientY };
    openContextMenu(at, TABLE_MENU_LABEL, tableMenuItems(grid, cell.row, cell.column, range, at));
  };

  return (
    <div
      ref={rootRef}
      className="tq-block tq-edit"
      data-kind="table"
      data-line={props.line}
      data-dragging={drag ? "" : undefined}
      onBlur={onBlur}
      onPointerDown={onPointerDown}
      onPointerOver={onPointerOver}
      onPointerLeave={() => setHovered(null)}
      onContextMenu={onContextMenu}
    >
      <div className="md-table">
        <GridTable
          model={grid.model}
          active={grid.active}
          selection={grid.selection}
          drag={drag}
          html={html}
          hooks={hooks}
          frame={liveFrame}
          window={liveFrame ? rowsShown : null}
        />
      </div>
      <GridGrips grid={grid} root={root} hovered={hovered} paint={paint} drag={drag} onDrag={setDrag} />
      <GridToolbar grid={grid} />
      {bar && <FormatBar bar={bar} blocks={false} />}
    </div>
  );
}
