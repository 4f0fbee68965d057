"use client";
// The floating toolbar above an open grid: size, alignment, row and column,
// and the rest of the table menu.
import type { MouseEvent } from "react";
import { icons } from "@/ui/icons";
import { openContextMenu } from "@/ui/context-menu";
import type { Alignment } from "@/check/table-model";
import type { TableGrid } from "./grid-controller";
import { rangeAligned } from "./grid-ops";
import { TABLE_MENU_LABEL, tableMenuItems } from "./grid-menu";

export const alignButtons: readonly { align: Exclude<Alignment, null>; label: string; icon: keyof typeof icons }[] = [
  { align: "left", label: "Align left", icon: "align-left" },
  { align: "center", label: "Align centre", icon: "align-center" },
  { align: "right", label: "Align right", icon: "align-right" },
];

const below = (event: MouseEvent<HTMLElement>, gap: number) => {
  const r = event.currentTarget.getBoundingClientRect();
  return { x: r.left, y: r.bottom + gap };
};

export function GridToolbar({ grid }: { grid: TableGrid }) {
  const a = grid.active;
  const range = grid.range;
  if (!a || !range) return null;
  const Size = icons.table;
  const Plus = icons.plus;
  const More = icons.more;
  return (
    <div className="tq-tools" role="toolbar" aria-label="Table">
      <button
        type="button"
        tabIndex={-1}
        aria-label="Table size"
        title="Table size"
        onClick={(e) => void grid.resizeTable(below(e, 6))}
      >
        <Size />
      </button>
      <i />
      {alignButtons.map((b) => {
        const Glyph = icons[b.icon];
        return (
          <button
            key={b.align}
            type="button"
            tabIndex={-1}
            aria-label={b.label}
            title={b.label}
            aria-pressed={rangeAligned(grid.model, range, b.align)}
            onClick={() => grid.setAlignment(b.align)}
          >
            <Glyph />
          </button>
        );
      })}
      <i />
      <button type="button" tabIndex={-1} data-wide="" onClick={() => grid.insertRow(a.row + 1, a.column)}>
        <Plus />
        Row
      </button>
      <button type="button" tabIndex={-1} data-wide="" onClick={() => grid.insertColumn(a.column + 1, a.row)}>
        <Plus />
        Column
      </button>
      <i />
      <button
        type="button"
        tabIndex={-1}
        aria-label="More table actions"
        title="More"
        onClick={(e) => {
          const at = below(e, 4);
          openContextMenu(at, TABLE_MENU_LABEL, tableMenuItems(grid, a.row, a.column, range, at));
        }}
      >
        <More />
      </button>
    </div>
  );
}
