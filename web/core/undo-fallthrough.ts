import { Prec, type EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap, type Command } from "@codemirror/view";
import { redo, redoDepth, undo, undoDepth } from "@codemirror/commands";

import { REDO_EVENT, UNDO_EVENT } from "./undo-events";

export { REDO_EVENT, UNDO_EVENT, type UndoEventName } from "./undo-events";

/**
 * Runs the editor's own history command while it has something to do;
 * otherwise hands the key to whoever holds the editor (the canvas undoes in
 * the document) through a bubbling DOM event. The key always counts as handled.
 */
export function bubbleWhenEmpty(
  eventName: string,
  command: Command,
  depth: (state: EditorState) => number,
): Command {
  return (view) => {
    if (depth(view.state) > 0) command(view);
    else view.dom.dispatchEvent(new Event(eventName, { bubbles: true }));
    return true;
  };
}

const undoOrBubble = bubbleWhenEmpty(UNDO_EVENT, undo, undoDepth);
const redoOrBubble = bubbleWhenEmpty(REDO_EVENT, redo, redoDepth);

export const undoFallthroughKeymap: Extension = Prec.high(
  keymap.of([
    { key: "Mod-z", run: undoOrBubble, preventDefault: true },
    { key: "Mod-Shift-z", run: redoOrBubble, preventDefault: true },
    { key: "Mod-y", run: redoOrBubble, preventDefault: true },
  ]),
);

/**
 * The menu's undo or redo while a code editor has focus: a block editor with
 * nothing left in its own history hands the step to the canvas; the source
 * view keeps to its own history. Answers false when no editor holds `element`.
 */
export function editorHistory(element: HTMLElement, kind: "undo" | "redo"): boolean {
  const view = EditorView.findFromDOM(element.closest(".cm-editor") as HTMLElement);
  if (!view) return false;
  const depth = kind === "undo" ? undoDepth(view.state) : redoDepth(view.state);
  if (depth > 0 || !view.dom.closest(".tq-edit")) {
    (kind === "undo" ? undo : redo)(view);
    return true;
  }
  view.dom.dispatchEvent(new Event(kind === "undo" ? UNDO_EVENT : REDO_EVENT, { bubbles: true }));
  return true;
}
