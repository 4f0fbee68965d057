"use client";

import { useLayoutEffect, useRef } from "react";
import type { EditorView } from "@codemirror/view";
import type { CaretTarget } from "@/editor/caret";
import { createCellView, placeCellCaret, type CellViewHooks } from "./cell-view";

export interface TableCellEditorProps extends CellViewHooks {
  value: string;
  caret: CaretTarget;
  /** The view while mounted, null when it goes. */
  onView(view: EditorView | null): void;
}

/**
 * The editor of the active cell. Mounted once per visit (the grid keys it by
 * the visit number), so its own history covers that visit only.
 */
export function TableCellEditor(props: TableCellEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;

  // Built in the commit that shows the cell, so a key pressed right after
  // an activation lands in the new editor.
  useLayoutEffect(() => {
    const parent = host.current;
    if (!parent) return;
    const start = latest.current;
    const view = createCellView(parent, start.value, () => latest.current);
    placeCellCaret(view, start.caret);
    start.onView(view);
    return () => {
      latest.current.onView(null);
      latest.current.onBar(null);
      view.destroy();
    };
  }, []);

  return <div ref={host} className="tq-cell" />;
}
