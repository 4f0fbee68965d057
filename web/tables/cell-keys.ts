/**
 * The live cell editor's keys: each reports a key word to the grid and lets
 * the key do its usual work when the grid answers false.
 */
import { Prec, type Extension } from "@codemirror/state";
import { EditorView, keymap, type KeyBinding } from "@codemirror/view";
import { caretAtEdge } from "@/editor/caret";
import { caretOnEdgeLine } from "@/editor/edge-keymap";

export type CellKeyHandler = (word: string) => boolean;

/** Key → word, for the keys that always report. */
export const cellKeyWords: readonly (readonly [string, string])[] = [
  ["Tab", "next"],
  ["Shift-Tab", "previous"],
  ["Enter", "enter"],
  ["Escape", "done"],
  ["Mod-Enter", "table-row-below"],
  ["Shift-Mod-Backspace", "table-row-delete"],
  ["Alt-Shift-Mod-l", "table-row-delete"],
  ["Alt-ArrowUp", "table-row-up"],
  ["Ctrl-Mod-ArrowUp", "table-row-up"],
  ["Alt-ArrowDown", "table-row-down"],
  ["Ctrl-Mod-ArrowDown", "table-row-down"],
  ["Alt-ArrowLeft", "table-column-left"],
  ["Ctrl-Mod-ArrowLeft", "table-column-left"],
  ["Alt-ArrowRight", "table-column-right"],
  ["Ctrl-Mod-ArrowRight", "table-column-right"],
  ["Mod-l", "select-line"],
  // Takes the place of the inline-code key of the format keys.
  ["Mod-e", "select-scope"],
  ["Backspace", "clear"],
  ["Delete", "clear"],
];

/** A line break inside a cell is written as an HTML break. */
function insertBreak(view: EditorView): boolean {
  view.dispatch(view.state.replaceSelection("<br>"));
  return true;
}

export function cellKeymap(onKey: () => CellKeyHandler): Extension {
  const report = (word: string) => () => onKey()(word);
  const vertical = (word: string, direction: -1 | 1) => (view: EditorView) =>
    view.state.selection.main.empty && caretOnEdgeLine(view, direction) && onKey()(word);
  const horizontal = (word: string, direction: -1 | 1) => (view: EditorView) =>
    view.state.selection.main.empty && caretAtEdge(view, direction) && onKey()(word);
  const bindings: KeyBinding[] = [
    ...cellKeyWords.map(([key, word]) => ({ key, run: report(word), preventDefault: false })),
    { key: "Shift-Enter", run: insertBreak },
    { key: "ArrowUp", run: vertical("up", -1) },
    { key: "ArrowDown", run: vertical("down", 1) },
    { key: "ArrowLeft", run: horizontal("left", -1) },
    { key: "ArrowRight", run: horizontal("right", 1) },
  ];
  return Prec.highest(keymap.of(bindings));
}
