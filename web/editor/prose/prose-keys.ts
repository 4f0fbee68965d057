// The keys that make the prose editor behave like a word processor.
import { MapMode, Prec, StateEffect, StateField, type Extension } from "@codemirror/state";
import { EditorView, keymap, type KeyBinding } from "@codemirror/view";
import { createElement } from "react";
import { Icon } from "@/ui/icons";
import { closeContextMenu, contextMenuState, openContextMenu, typedText } from "@/ui/context-menu";
import type { MenuItem } from "@/ui/menu-item";
import { formatKeymap } from "../format/keymap";
import { hardBreak, indentListItem, setHeadingLevel, toggleLinePrefix } from "../format/lines";
import { liveField } from "../live/field";
import { proseEnter } from "./enter";
import { insertItem, insertItemNamed, insertItems } from "./insert-items";

export interface ProseRequests {
  join: () => boolean;
  restart: (lineOffset: number) => void;
}

// Where the "/" that opened the Insert menu now is: a key that reaches the
// editor before the menu takes the focus may move the caret or add text, so
// the slash is followed through every change rather than looked for at the caret.
const markSlash = StateEffect.define<number | null>();
const slashAt = StateField.define<number | null>({
  create: () => null,
  update(at, tr) {
    for (const e of tr.effects) if (e.is(markSlash)) return e.value;
    return at === null || !tr.docChanged ? at : tr.changes.mapPos(at, 1, MapMode.TrackDel);
  },
});

/** Takes out the "/" that opened the menu, wherever it went, and puts the caret in its place. */
function removeSlash(view: EditorView): void {
  const at = view.state.field(slashAt, false);
  if (at === null || at === undefined) return;
  if (view.state.doc.sliceString(at, at + 1) !== "/") {
    view.dispatch({ effects: markSlash.of(null) });
    return;
  }
  view.dispatch({ changes: { from: at, to: at + 1 }, selection: { anchor: at }, effects: markSlash.of(null), userEvent: "delete" });
}

/** "/" on a blank line: the slash goes in and the Insert menu opens after it. */
export function slashMenu(view: EditorView, restart: (lineOffset: number) => void): boolean {
  const sel = view.state.selection.main;
  if (!sel.empty || view.state.doc.lineAt(sel.head).text.trim() !== "") return false;
  view.dispatch({
    changes: { from: sel.head, insert: "/" },
    selection: { anchor: sel.head + 1 },
    effects: markSlash.of(sel.head),
    userEvent: "input.type",
  });
  const box = view.coordsAtPos(sel.head + 1, -1) ?? view.coordsAtPos(sel.head + 1);
  if (!box) return true;
  const items: MenuItem[] = insertItems.map((entry) =>
    entry === null
      ? { type: "separator" }
      : {
          label: entry.label,
          icon: createElement(Icon, { name: entry.icon }),
          onSelect: () => {
            removeSlash(view);
            insertItem(view, entry, restart);
          },
        },
  );
  // A letter typed while the menu is open is text after the slash, not lost.
  const type = (text: string) => {
    view.focus();
    view.dispatch(view.state.replaceSelection(text), { effects: markSlash.of(null), userEvent: "input.type", scrollIntoView: true });
  };
  openContextMenu({ x: box.left, y: box.bottom + 6 }, "Insert", items, type);
  return true;
}

/**
 * A letter that reaches the editor while its Insert menu is open (before the
 * menu has taken the focus) goes in as typed, and the menu closes.
 */
const typingClosesMenu = EditorView.domEventHandlers({
  keydown(e, view) {
    const menu = contextMenuState.get();
    if (menu?.onType && menu.opener === view.contentDOM && typedText(e) !== null) {
      view.dispatch({ effects: markSlash.of(null) });
      closeContextMenu();
    }
    return false;
  },
});

export function proseKeys(req: ProseRequests): Extension {
  const insertNamed = (label: string) => (view: EditorView) => (insertItem(view, insertItemNamed(label), req.restart), true);
  const bindings: KeyBinding[] = [
    {
      key: "Backspace",
      run: (view) => {
        const sel = view.state.selection.main;
        return sel.empty && sel.head === 0 && view.state.selection.ranges.length === 1 ? req.join() : false;
      },
    },
    { key: "/", run: (view) => slashMenu(view, req.restart) },
    { key: "Mod-Alt-t", run: insertNamed("Table"), preventDefault: true },
    { key: "Mod-Alt-c", run: insertNamed("Code block"), preventDefault: true },
    { key: "Mod-Alt-b", run: insertNamed("Formula"), preventDefault: true },
    ...formatKeymap(liveField),
    { key: "Enter", run: (view) => proseEnter(view, req.restart) },
    { key: "Shift-Enter", run: hardBreak },
    { key: "Tab", run: indentListItem(1) },
    { key: "Shift-Tab", run: indentListItem(-1) },
    ...[0, 1, 2, 3, 4, 5, 6].map((n) => ({ key: `Mod-${n}`, run: setHeadingLevel(n), preventDefault: true })),
    { key: "Mod-Alt-q", run: toggleLinePrefix("quote"), preventDefault: true },
    { key: "Mod-Alt-u", run: toggleLinePrefix("bullet"), preventDefault: true },
    { key: "Mod-Alt-o", run: toggleLinePrefix("ordered"), preventDefault: true },
    { key: "Mod-Alt-x", run: toggleLinePrefix("task"), preventDefault: true },
  ];
  return [slashAt, typingClosesMenu, Prec.high(keymap.of(bindings))];
}
