// The "Table" menu of the grid: the context menu of a cell and the
// toolbar's "More table actions".
import { icons } from "@/ui/icons";
import type { MenuItem } from "@/ui/menu-item";
import { detectKeyPlatform, type KeyPlatform } from "@/menus/shortcuts";
import type { CellRange } from "./clipboard-formats";
import type { TableGrid } from "./grid-controller";
import { columnCount, lastRow } from "./grid-ops";

export const TABLE_MENU_LABEL = "Table";

type HintKey = "row-below" | "row-up" | "row-down" | "column-left" | "column-right" | "row-delete";

const HINTS: Record<HintKey, Record<KeyPlatform, string>> = {
  "row-below": { mac: "⌘↩", linux: "Ctrl+Enter" },
  "row-up": { mac: "⌥↑", linux: "Alt+Up" },
  "row-down": { mac: "⌥↓", linux: "Alt+Down" },
  "column-left": { mac: "⌥←", linux: "Alt+Left" },
  "column-right": { mac: "⌥→", linux: "Alt+Right" },
  "row-delete": { mac: "⇧⌘⌫", linux: "Shift+Ctrl+Backspace" },
};

/** The key hint shown beside a table menu item. */
export function tableHint(key: HintKey, platform: KeyPlatform = detectKeyPlatform()): string {
  return HINTS[key][platform];
}

const icon = (name: keyof typeof icons) => {
  const Glyph = icons[name];
  return <Glyph />;
};

export function tableMenuItems(
  grid: TableGrid,
  row: number,
  column: number,
  range: CellRange,
  position: { x: number; y: number },
): MenuItem[] {
  const L = lastRow(grid.model);
  const C = columnCount(grid.model);
  const firstBody = Math.max(1, range.top);
  return [
    { label: "Insert row above", icon: icon("row-insert-above"), onSelect: () => grid.insertRow(Math.max(1, row), column) },
    {
      label: "Insert row below",
      icon: icon("row-insert-below"),
      hint: tableHint("row-below"),
      onSelect: () => grid.insertRow(row + 1, column),
    },
    {
      label: "Move row up",
      icon: icon("move-up"),
      hint: tableHint("row-up"),
      disabled: row < 2,
      onSelect: () => grid.moveRow(row, row - 1, column),
    },
    {
      label: "Move row down",
      icon: icon("move-down"),
      hint: tableHint("row-down"),
      disabled: row === 0 || row === L,
      onSelect: () => grid.moveRow(row, row + 1, column),
    },
    { type: "separator" },
    { label: "Insert column left", icon: icon("column-insert-left"), onSelect: () => grid.insertColumn(column, row) },
    { label: "Insert column right", icon: icon("column-insert-right"), onSelect: () => grid.insertColumn(column + 1, row) },
    {
      label: "Move column left",
      icon: icon("move-left"),
      hint: tableHint("column-left"),
      disabled: column === 0,
      onSelect: () => grid.moveColumn(column, column - 1, row),
    },
    {
      label: "Move column right",
      icon: icon("move-right"),
      hint: tableHint("column-right"),
      disabled: column === C - 1,
      onSelect: () => grid.moveColumn(column, column + 1, row),
    },
    { type: "separator" },
    { label: "Resize table…", icon: icon("layout-grid"), onSelect: () => void grid.resizeTable(position) },
    { label: "Copy table", icon: icon("copy"), onSelect: () => void grid.copyWholeTable() },
    { label: "Prettify source", icon: icon("table-prettify"), onSelect: () => grid.prettifyTable() },
    { type: "separator" },
    {
      label: range.bottom > firstBody ? "Delete rows" : "Delete row",
      icon: icon("row-delete"),
      hint: tableHint("row-delete"),
      disabled: firstBody > range.bottom,
      destructive: true,
      onSelect: () => grid.deleteRows(range, column),
    },
    {
      label: range.right > range.left ? "Delete columns" : "Delete column",
      icon: icon("column-delete"),
      destructive: true,
      onSelect: () => grid.deleteColumns(range, row),
    },
    { label: "Delete table", icon: icon("trash"), destructive: true, onSelect: () => grid.deleteTable() },
  ];
}
