import { Prec, type Extension } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { caretAtEdge } from "./caret";

export type LeaveDirection = -1 | 1;

// How close (px) the caret's screen line must be to the first or last
// position's line for the vertical arrows to leave the editor.
const EDGE_LINE_SLACK = 4;

/** True when the caret's screen line is the first (-1) or last (1) one of the text. */
export function caretOnEdgeLine(view: EditorView, direction: LeaveDirection): boolean {
  const head = view.state.selection.main;
  const edge = direction < 0 ? 0 : view.state.doc.length;
  const caret = view.coordsAtPos(head.head, head.assoc || 1);
  const target = view.coordsAtPos(edge, direction < 0 ? 1 : -1);
  if (!caret || !target) {
    // Not laid out (e.g. scrolled away): fall back to document lines.
    const line = view.state.doc.lineAt(head.head).number;
    return direction < 0 ? line === 1 : line === view.state.doc.lines;
  }
  return Math.abs(caret.top - target.top) <= EDGE_LINE_SLACK;
}

/**
 * Keys that close an editor or leave it at its edges. Highest precedence so
 * no language or completion binding swallows them first.
 */
export function blockEdgeKeymap(
  done: () => void,
  leave: (direction: LeaveDirection) => void,
  after: () => void = done,
): Extension {
  const vertical = (direction: LeaveDirection) => (view: EditorView) => {
    if (!view.state.selection.main.empty) return false;
    if (!caretOnEdgeLine(view, direction)) return false;
    leave(direction);
    return true;
  };
  const horizontal = (direction: LeaveDirection) => (view: EditorView) => {
    if (!view.state.selection.main.empty) return false;
    if (!caretAtEdge(view, direction)) return false;
    leave(direction);
    return true;
  };
  return Prec.highest(
    keymap.of([
      { key: "Escape", run: () => (done(), true) },
      { key: "Mod-Enter", run: () => (after(), true) },
      { key: "ArrowUp", run: vertical(-1) },
      { key: "ArrowDown", run: vertical(1) },
      { key: "ArrowLeft", run: horizontal(-1) },
      { key: "ArrowRight", run: horizontal(1) },
    ]),
  );
}
