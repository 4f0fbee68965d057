"use client";
/**
 * The small grid pop-over that chooses the size of a new table or of an
 * existing one. It is keyboard-first (digits, arrows, Tab, Enter, Escape) and
 * never takes the focus from the editor below it, so it listens for keys on
 * the window and swallows them while open.
 */
import { useCallback, useEffect, useLayoutEffect, useReducer, useRef } from "react";
import { createRoot, type Root } from "react-dom/client";
import { Button } from "@/ui/button";
import type { TableSize } from "./clipboard-formats";
import {
  clampTableSize,
  gridExtent,
  initialPickerState,
  keyAction,
  lostWarning,
  pickerReducer,
  placePicker,
  shownSize,
  type SizeField,
} from "./size-picker-state";

export interface TableSizePickerProps {
  /** Where the picker opens (viewport px); it is kept inside the window. */
  at: { x: number; y: number };
  /** The table's size when resizing; none for a new table. */
  current?: TableSize | null;
  /** Filled cells a resize to the given size would remove. */
  lost?: ((size: TableSize) => number) | null;
  onDone: (size: TableSize | null) => void;
}

export function TableSizePicker({ at, current, lost, onDone }: TableSizePickerProps) {
  const [state, dispatch] = useReducer(pickerReducer, current, initialPickerState);
  const shown = shownSize(state);
  const boxRef = useRef<HTMLDivElement>(null);
  const stateRef = useRef(state);
  stateRef.current = state;
  const doneRef = useRef(onDone);
  doneRef.current = onDone;
  const title = current ? "Resize table" : "Insert table";

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    const { x, y } = placePicker(
      at,
      { width: box.offsetWidth, height: box.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight },
    );
    box.style.left = `${x}px`;
    box.style.top = `${y}px`;
  }, [at, at.x, at.y, shown.rows, shown.columns]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.metaKey || event.ctrlKey) return;
      event.preventDefault();
      event.stopPropagation();
      const action = keyAction(event.key);
      if (action === "escape") doneRef.current(null);
      else if (action === "enter") doneRef.current(clampTableSize(shownSize(stateRef.current)));
      else if (action) dispatch(action);
    };
    const onPress = (event: MouseEvent) => {
      if (!boxRef.current?.contains(event.target as Node)) doneRef.current(null);
    };
    const cancel = () => doneRef.current(null);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("mousedown", onPress, true);
    window.addEventListener("blur", cancel);
    window.addEventListener("resize", cancel);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("mousedown", onPress, true);
      window.removeEventListener("blur", cancel);
      window.removeEventListener("resize", cancel);
    };
  }, []);

  const extent = gridExtent(shown);
  const cells = [];
  for (let r = 1; r <= extent.rows; r++) {
    for (let c = 1; c <= extent.columns; c++) {
      const on = r <= shown.rows && c <= shown.columns;
      cells.push(
        <button
          key={`${r}:${c}`}
          type="button"
          tabIndex={-1}
          aria-label={`${c} by ${r}`}
          data-on={on || undefined}
          data-head={r === 1 || undefined}
          onMouseEnter={() => dispatch({ type: "hover", size: { rows: r, columns: c } })}
          onClick={() => onDone({ rows: r, columns: c })}
        />,
      );
    }
  }

  const field = (name: SizeField, label: string) => (
    <label data-active={state.field === name || undefined} onClick={() => dispatch({ type: "field", field: name })}>
      <span>{label}</span>
      <output>{shown[name] === 0 ? "" : shown[name]}</output>
    </label>
  );

  const removed = lost ? lost(clampTableSize(shown)) : 0;
  const answer = clampTableSize(state.chosen);
  const keepFocus = useCallback((event: React.MouseEvent) => event.preventDefault(), []);

  return (
    <div ref={boxRef} className="tq-size" role="dialog" aria-label={title} onMouseDown={keepFocus}>
      <p className="tq-size-title">{title}</p>
      <div
        className="tq-size-grid"
        style={{ gridTemplateColumns: `repeat(${extent.columns}, 15px)` }}
        onMouseLeave={() => dispatch({ type: "leave" })}
      >
        {cells}
      </div>
      <div className="tq-size-fields">
        {field("columns", "Columns")}
        {field("rows", "Rows")}
      </div>
      {removed > 0 && <p className="tq-size-warn">{lostWarning(removed)}</p>}
      <Button variant="primary" size="sm" onClick={() => onDone(answer)}>
        {`${current ? "Resize" : "Insert"} ${answer.columns} × ${answer.rows}`}
      </Button>
    </div>
  );
}

interface OpenPicker {
  finish: (size: TableSize | null) => void;
}

let openPicker: OpenPicker | null = null;

/**
 * Opens the one size picker at a point and answers the chosen size, or null
 * when it is dismissed. Opening a picker answers an open one with null.
 */
export function pickTableSize(
  at: { x: number; y: number },
  current?: TableSize | null,
  lost?: ((size: TableSize) => number) | null,
): Promise<TableSize | null> {
  openPicker?.finish(null);
  return new Promise((resolve) => {
    const container = document.createElement("div");
    document.body.append(container);
    const root: Root = createRoot(container);
    const me: OpenPicker = {
      finish(size) {
        if (openPicker !== me) return;
        openPicker = null;
        resolve(size);
        // Unmount after the event that answered, not from inside its handler.
        setTimeout(() => {
          root.unmount();
          container.remove();
        }, 0);
      },
    };
    openPicker = me;
    root.render(<TableSizePicker at={at} current={current} lost={lost} onDone={(size) => me.finish(size)} />);
  });
}
