import { Prec, type EditorState, type Extension } from "@codemirror/state";
import { keymap, type Command } from "@codemirror/view";
import { redo, redoDepth, undo, undoDepth } from "@codemirror/commands";

export const UNDO_EVENT = "tq-undo";
export const REDO_EVENT = "tq-redo";
export type UndoEventName = typeof UNDO_EVENT | typeof REDO_EVENT;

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
