// Links at the selection: find, add, edit, remove.
import { EditorSelection, StateEffect, type EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import type { SyntaxNode } from "@lezer/common";

export interface LinkAt {
  from: number;
  to: number;
  text: readonly [number, number];
  url: readonly [number, number] | null;
  href: string;
}

/** Opens the link form of the floating bar. */
export const askLinkEffect = StateEffect.define<null>();

export function askLink(view: EditorView): boolean {
  view.dispatch({ effects: askLinkEffect.of(null) });
  return true;
}

export function linkAt(state: EditorState, from: number, to: number = from): LinkAt | null {
  for (let node: SyntaxNode | null = syntaxTree(state).resolveInner(from, -1); node; node = node.parent) {
    if (node.name !== "Link" || node.from > from || node.to < to) continue;
    const marks = node.getChildren("LinkMark");
    if (marks.length < 2 || state.sliceDoc(node.from, node.from + 2) === "[^") return null;
    const url = node.getChild("URL");
    return {
      from: node.from,
      to: node.to,
      text: [marks[0].to, marks[1].from],
      url: url ? [url.from, url.to] : null,
      href: url ? state.sliceDoc(url.from, url.to) : "",
    };
  }
  return null;
}

/** The link form's submit: add, change or (with an empty address) remove the link. */
export function applyLink(view: EditorView, address: string): void {
  const state = view.state;
  let href = address.trim();
  if (/\s/.test(href)) href = `<${href}>`;
  const sel = state.selection.main;
  const link = linkAt(state, sel.from, sel.to);
  if (link && !href) {
    view.dispatch({
      changes: [
        { from: link.from, to: link.text[0] },
        { from: link.text[1], to: link.to },
      ],
      userEvent: "input.format",
    });
  } else if (link) {
    const change = link.url
      ? { from: link.url[0], to: link.url[1], insert: href }
      : { from: link.text[1], to: link.to, insert: `](${href})` };
    view.dispatch({ changes: change, userEvent: "input.format" });
  } else if (href) {
    const text = sel.empty ? href : state.sliceDoc(sel.from, sel.to);
    const insert = `[${text}](${href})`;
    view.dispatch({
      changes: { from: sel.from, to: sel.to, insert },
      selection: EditorSelection.range(sel.from + 1, sel.from + 1 + text.length),
      userEvent: "input.format",
    });
  }
  view.focus();
}
