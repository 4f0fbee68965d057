// Backspace and Delete next to hidden syntax marks: delete the text the user
// sees, and a span's marks with its last character.
import { findClusterBreak, type StateField } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import type { LiveState } from "../live/build";

export function markAwareDelete(field: StateField<LiveState>, forward: boolean): Command {
  return (view) => {
    const state = view.state;
    const sel = state.selection.main;
    if (!sel.empty) return false;
    const live = state.field(field, false);
    if (!live) return false;
    const head = sel.head;
    let pos = head;
    for (let guard = 0; guard < 64; guard++) {
      const mark = live.marks.find((m) => (forward ? m[0] === pos && m[1] > pos : m[1] === pos && m[0] < pos));
      if (!mark) break;
      pos = forward ? mark[1] : mark[0];
    }
    if (pos === head) return false;
    if (!forward) {
      const prefix = live.prefixes.find((p) => p[1] === pos);
      if (prefix) {
        view.dispatch({ changes: { from: prefix[0], to: prefix[1] }, userEvent: "delete.backward", scrollIntoView: true });
        return true;
      }
    }
    const line = state.doc.lineAt(pos);
    const rel = pos - line.from;
    if (forward ? pos >= line.to : pos <= line.from) return false;
    const other = findClusterBreak(line.text, rel, forward) + line.from;
    const [a, b] = forward ? [pos, other] : [other, pos];
    const far = forward ? live.marks.find((m) => m[0] === b) : live.marks.find((m) => m[1] === a);
    const changes = far
      ? forward
        ? { from: head, to: far[1] }
        : { from: far[0], to: head }
      : { from: a, to: b };
    view.dispatch({ changes, userEvent: forward ? "delete.forward" : "delete.backward", scrollIntoView: true });
    return true;
  };
}
