"use client";
// Row and column grips of the grid: drag one to move its row or column (a
// drop line shows where it lands), click one to select the whole row or
// column.
import { useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { TableGrid } from "./grid-controller";
import { columnCount } from "./grid-ops";
import type { DragMark } from "./grid-cells";

type Axis = "row" | "column";

interface GripSpot {
  row: number;
  column: number;
  rowX: number;
  rowY: number;
  colX: number;
  colY: number;
}

interface DropLine {
  axis: Axis;
  left: number;
  top: number;
  /** Width of a row line, height of a column line. */
  length: number;
}

// Moves closer than this to the press point are not a drag yet.
const DRAG_SLOP = 4;

/** Where the dragged row or column would land, from the pointer position. */
export function dropSlot(mids: readonly number[], pointer: number): number {
  const a = mids.findIndex((m) => m > pointer);
  return a < 0 ? mids.length : a;
}

/** The index a row or column dragged from `from` to slot target ends at. */
export function dropIndex(from: number, target: number): number {
  return target > from ? target - 1 : target;
}

function measure(root: HTMLElement, cell: { row: number; column: number } | null): GripSpot | null {
  if (!cell) return null;
  const el = root.querySelector<HTMLElement>(`[data-row="${cell.row}"][data-column="${cell.column}"]`);
  const box = root.querySelector<HTMLElement>(".md-table");
  if (!el || !box) return null;
  const r = root.getBoundingClientRect();
  const c = el.getBoundingClientRect();
  const t = box.getBoundingClientRect();
  return {
    ...cell,
    rowX: Math.round(t.left - r.left + 6),
    rowY: Math.round(c.top + c.height / 2 - r.top),
    colX: Math.round(c.left + c.width / 2 - r.left),
    colY: Math.round(t.top - r.top + 6),
  };
}

export interface GridGripsProps {
  grid: TableGrid;
  root: HTMLElement | null;
  hovered: { row: number; column: number } | null;
  /** Changes on every paint of the grid, so the grips are measured again. */
  paint: number;
  drag: DragMark | null;
  onDrag(mark: DragMark | null): void;
}

export function GridGrips({ grid, root, hovered, paint, drag, onDrag }: GridGripsProps) {
  const [spot, setSpot] = useState<GripSpot | null>(null);
  const [line, setLine] = useState<DropLine | null>(null);
  const press = useRef<{ axis: Axis; from: number; x: number; y: number; moved: boolean; target: number } | null>(null);
  const active = grid.active;
  const cell = hovered ?? (active ? { row: active.row, column: active.column } : null);
  const key = cell ? `${cell.row}:${cell.column}` : "";

  useLayoutEffect(() => {
    if (!root || press.current) return;
    const update = () => setSpot(measure(root, cell));
    update();
    const box = root.querySelector(".md-table");
    box?.addEventListener("scroll", update);
    // Typing that wraps or widens a cell moves the rows without a repaint of the grid.
    const resized = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => update());
    const table = box?.querySelector("table");
    if (resized && table) resized.observe(table);
    return () => {
      box?.removeEventListener("scroll", update);
      resized?.disconnect();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [root, key, paint]);

  if (!root) return null;

  // Rows kept in the page (a large table stands in for the others with
  // spacers), each with its row index; or the header cells.
  const slots = (axis: Axis) =>
    Array.from(root.querySelectorAll<HTMLElement>(axis === "row" ? "tbody tr:not([data-spacer])" : "thead th")).map(
      (el, k) => ({
        rect: el.getBoundingClientRect(),
        index: axis === "row" ? Number((el.firstElementChild as HTMLElement | null)?.dataset.row ?? k + 1) : k,
      }),
    );

  const down = (axis: Axis, from: number) => (event: ReactPointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    press.current = { axis, from, x: event.clientX, y: event.clientY, moved: false, target: from };
  };

  const move = (event: ReactPointerEvent<HTMLButtonElement>) => {
    const p = press.current;
    if (!p) return;
    if (!p.moved && Math.hypot(event.clientX - p.x, event.clientY - p.y) < DRAG_SLOP) return;
    if (!p.moved) {
      p.moved = true;
      onDrag({ axis: p.axis, from: p.from });
    }
    const found = slots(p.axis);
    if (!found.length) return;
    const rects = found.map((f) => f.rect);
    const after = found[found.length - 1].index + 1;
    const r = root.getBoundingClientRect();
    const box = root.querySelector<HTMLElement>(".md-table")!.getBoundingClientRect();
    if (p.axis === "row") {
      const a = dropSlot(rects.map((s) => s.top + s.height / 2), event.clientY);
      const edge = a < rects.length ? rects[a].top : rects[rects.length - 1].bottom;
      p.target = a < found.length ? found[a].index : after;
      setLine({ axis: "row", left: box.left - r.left, top: edge - r.top, length: box.width });
    } else {
      const a = dropSlot(rects.map((s) => s.left + s.width / 2), event.clientX);
      const edge = a < rects.length ? rects[a].left : rects[rects.length - 1].right;
      p.target = a < found.length ? found[a].index : after;
      setLine({ axis: "column", left: edge - r.left, top: box.top - r.top, length: box.height });
    }
  };

  const up = () => {
    const p = press.current;
    if (!p) return;
    press.current = null;
    setLine(null);
    onDrag(null);
    const a = grid.active;
    if (p.moved) {
      const to = dropIndex(p.from, p.target);
      if (to === p.from) return;
      if (p.axis === "row") grid.moveRow(p.from, to, a?.column ?? 0);
      else grid.moveColumn(p.from, to, a?.row ?? 0);
      return;
    }
    const last = columnCount(grid.model) - 1;
    if (p.axis === "row") {
      grid.activateCell(p.from, a?.column ?? 0, "end");
      grid.setSelection({ top: p.from, bottom: p.from, left: 0, right: last });
    } else {
      grid.activateCell(a?.row ?? 0, p.from, "end");
      grid.setSelection({ top: 0, bottom: grid.model.rows.length - 1, left: p.from, right: p.from });
    }
  };

  const handlers = (axis: Axis, from: number) => ({
    onPointerDown: down(axis, from),
    onPointerMove: move,
    onPointerUp: up,
    onPointerCancel: up,
    "data-dragging": drag && drag.axis === axis && drag.from === from ? "" : undefined,
  });

  return (
    <>
      {spot && spot.row > 0 && (
        <button
          type="button"
          tabIndex={-1}
          className="tq-grip"
          data-axis="row"
          aria-label={`Move row ${spot.row}`}
          title="Drag to move the row, click to select it"
          style={{ left: spot.rowX, top: spot.rowY }}
          {...handlers("row", spot.row)}
        />
      )}
      {spot && (
        <button
          type="button"
          tabIndex={-1}
          className="tq-grip"
          data-axis="column"
          aria-label={`Move column ${spot.column + 1}`}
          title="Drag to move the column, click to select it"
          style={{ left: spot.colX, top: spot.colY }}
          {...handlers("column", spot.column)}
        />
      )}
      {line && (
        <div
          className="tq-drop"
          data-axis={line.axis}
          style={
            line.axis === "row"
              ? { left: line.left, top: line.top, width: line.length }
              : { left: line.left, top: line.top, height: line.length }
          }
        />
      )}
    </>
  );
}
