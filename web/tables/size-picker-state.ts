/**
 * What the table size picker shows and answers, apart from any DOM: the size
 * typed or chosen with the arrows, the size under the pointer, which field
 * digits go to, and whether the next digit starts a new number.
 */
import type { TableSize } from "./clipboard-formats";

export type SizeField = "columns" | "rows";

export interface PickerState {
  chosen: TableSize;
  hover: TableSize | null;
  field: SizeField;
  /** The next digit starts a new number instead of extending the value. */
  fresh: boolean;
}

export const MAX_TABLE_SIZE = 99;

export function clampSize(n: number): number {
  return Math.max(1, Math.min(MAX_TABLE_SIZE, n));
}

export function clampTableSize(size: TableSize): TableSize {
  return { rows: clampSize(size.rows), columns: clampSize(size.columns) };
}

export function initialPickerState(current: TableSize | null | undefined): PickerState {
  return { chosen: current ? { ...current } : { rows: 3, columns: 3 }, hover: null, field: "columns", fresh: true };
}

export function shownSize(state: PickerState): TableSize {
  return state.hover ?? state.chosen;
}

/** Grid of the picker: one row and one column more than shown, within 6–12 × 10–20. */
export function gridExtent(shown: TableSize): TableSize {
  return {
    columns: Math.min(12, Math.max(6, shown.columns + 1)),
    rows: Math.min(20, Math.max(10, shown.rows + 1)),
  };
}

/** Top-left corner of a picker of the given box size, kept inside the window. */
export function placePicker(
  at: { x: number; y: number },
  box: { width: number; height: number },
  view: { width: number; height: number },
): { x: number; y: number } {
  const x = Math.max(8, Math.min(at.x, view.width - box.width - 8));
  const y = at.y + box.height > view.height - 8 ? Math.max(8, view.height - box.height - 8) : at.y;
  return { x, y };
}

export function lostWarning(n: number): string {
  return n === 1 ? "1 filled cell will be removed" : `${n} filled cells will be removed`;
}

export type PickerAction =
  | { type: "hover"; size: TableSize }
  | { type: "leave" }
  | { type: "field"; field: SizeField }
  | { type: "toggle-field" }
  | { type: "digit"; digit: number }
  | { type: "erase" }
  | { type: "step"; field: SizeField; by: 1 | -1 };

export function pickerReducer(state: PickerState, action: PickerAction): PickerState {
  switch (action.type) {
    case "hover":
      return { ...state, hover: action.size, fresh: true };
    case "leave":
      return state.hover ? { ...state, hover: null } : state;
    case "field":
      return { ...state, field: action.field, fresh: true };
    case "toggle-field":
      return { ...state, field: state.field === "columns" ? "rows" : "columns", fresh: true };
    case "digit": {
      const shown = shownSize(state);
      const value = state.fresh ? action.digit : Math.min(MAX_TABLE_SIZE, 10 * shown[state.field] + action.digit);
      return { ...state, chosen: { ...shown, [state.field]: value }, hover: null, fresh: false };
    }
    case "erase": {
      const shown = shownSize(state);
      return { ...state, chosen: { ...shown, [state.field]: Math.floor(shown[state.field] / 10) }, hover: null, fresh: false };
    }
    case "step": {
      const shown = shownSize(state);
      return {
        ...state,
        chosen: { ...shown, [action.field]: clampSize(shown[action.field] + action.by) },
        field: action.field,
        hover: null,
        fresh: true,
      };
    }
  }
}

/** The action of a key, "enter"/"escape" for the answers, or null for keys that do nothing. */
export function keyAction(key: string): PickerAction | "enter" | "escape" | null {
  if (key === "Escape") return "escape";
  if (key === "Enter") return "enter";
  if (key === "Tab") return { type: "toggle-field" };
  if (/^[0-9]$/.test(key)) return { type: "digit", digit: Number(key) };
  if (key === "Backspace" || key === "Delete") return { type: "erase" };
  if (key === "ArrowLeft") return { type: "step", field: "columns", by: -1 };
  if (key === "ArrowRight") return { type: "step", field: "columns", by: 1 };
  if (key === "ArrowUp") return { type: "step", field: "rows", by: -1 };
  if (key === "ArrowDown") return { type: "step", field: "rows", by: 1 };
  return null;
}

/** Cells holding text that a resize to `size` would drop (the picker's warning count). */
export function filledCellsOutside(rows: readonly (readonly string[])[], size: TableSize): number {
  let n = 0;
  rows.forEach((row, i) =>
    row.forEach((cell, j) => {
      if ((i >= size.rows || j >= size.columns) && cell.trim() !== "") n++;
    }),
  );
  return n;
}
