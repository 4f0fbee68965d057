// Line-level formatting: headings, list and quote prefixes, hard breaks and
// list indentation.
import { EditorSelection, type ChangeSpec, type EditorState, type StateCommand } from "@codemirror/state";
import type { Command } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import type { SyntaxNode } from "@lezer/common";

const HEADING = /^(#{1,6})([ \t]|$)/;
const HEADING_PREFIX = /^#{1,6}([ \t]+|$)/;

export function headingLevel(state: EditorState): number {
  const m = HEADING.exec(state.doc.lineAt(state.selection.main.head).text);
  return m ? m[1].length : 0;
}

export function setHeadingLevel(level: number): StateCommand {
  return ({ state, dispatch }) => {
    const line = state.doc.lineAt(state.selection.main.head);
    const existing = HEADING_PREFIX.exec(line.text);
    const current = headingLevel(state);
    const insert = level === 0 || current === level ? "" : "#".repeat(level) + " ";
    dispatch(
      state.update({
        changes: { from: line.from, to: line.from + (existing ? existing[0].length : 0), insert },
        userEvent: "input.format",
        scrollIntoView: true,
      }),
    );
    return true;
  };
}

export type LineKind = "bullet" | "ordered" | "task" | "quote";

const KIND_PATTERN: Record<Exclude<LineKind, "quote">, RegExp> = {
  bullet: /^\s*[-*+]\s+(?!\[[ xX]\])/,
  ordered: /^\s*\d+[.)]\s+/,
  task: /^\s*[-*+]\s+\[[ xX]\]\s+/,
};
const EXISTING_MARKER = /^(\s*)(?:[-*+]\s+\[[ xX]\]\s+|[-*+]\s+|\d+[.)]\s+)?/;

function touchedLines(state: EditorState) {
  const { from, to } = state.selection.main;
  const out = [];
  for (let n = state.doc.lineAt(from).number, last = state.doc.lineAt(to).number; n <= last; n++) out.push(state.doc.line(n));
  return out;
}

export function toggleLinePrefix(kind: LineKind): StateCommand {
  return ({ state, dispatch }) => {
    const lines = touchedLines(state);
    const filled = lines.filter((l) => l.text.trim() !== "");
    const changes: ChangeSpec[] = [];
    if (kind === "quote") {
      const all = filled.length > 0 && filled.every((l) => /^\s*>/.test(l.text));
      for (const l of lines) {
        if (all) {
          const m = /^\s*>\s?/.exec(l.text);
          if (m) changes.push({ from: l.from, to: l.from + m[0].length });
        } else changes.push({ from: l.from, insert: l.text.trim() === "" ? ">" : "> " });
      }
    } else {
      const pattern = KIND_PATTERN[kind];
      const all = filled.length > 0 && filled.every((l) => pattern.test(l.text));
      const targets = all ? filled : filled.length ? filled : lines;
      targets.forEach((l, i) => {
        const m = EXISTING_MARKER.exec(l.text)!;
        const from = l.from + m[1].length;
        const to = l.from + m[0].length;
        const insert = all ? "" : kind === "bullet" ? "- " : kind === "task" ? "- [ ] " : `${i + 1}. `;
        changes.push({ from, to, insert });
      });
    }
    dispatch(state.update({ changes, userEvent: "input.format" }));
    return true;
  };
}

function inside(state: EditorState, pos: number, name: string): SyntaxNode | null {
  for (let n: SyntaxNode | null = syntaxTree(state).resolveInner(pos, -1); n; n = n.parent) if (n.name === name) return n;
  return null;
}

/** Shift-Enter: two spaces and a line break, continuing the quote prefix inside a quote. */
export const hardBreak: StateCommand = ({ state, dispatch }) => {
  const sel = state.selection.main;
  let insert = "  \n";
  if (inside(state, sel.head, "Blockquote")) {
    const m = /^(\s*>\s?)+/.exec(state.doc.lineAt(sel.head).text);
    if (m) insert += m[0];
  }
  dispatch(
    state.update({
      changes: { from: sel.from, to: sel.to, insert },
      selection: EditorSelection.cursor(sel.from + insert.length),
      scrollIntoView: true,
      userEvent: "input",
    }),
  );
  return true;
};

function columnOf(state: EditorState, pos: number): number {
  return pos - state.doc.lineAt(pos).from;
}

/** Tab (1) and Shift-Tab (-1) inside a list item; elsewhere taken with no change. */
export function indentListItem(direction: 1 | -1): Command {
  return (view) => {
    const state = view.state;
    const item = inside(state, state.selection.main.head, "ListItem");
    if (!item) return true;
    const column = columnOf(state, item.from);
    let target = column;
    if (direction > 0) {
      let prev = item.prevSibling;
      while (prev && prev.name !== "ListItem") prev = prev.prevSibling;
      const mark = prev?.getChild("ListMark");
      if (prev && mark) target = mark.to + 1 - state.doc.lineAt(mark.from).from;
    } else {
      const outer = item.parent?.parent;
      if (outer && outer.name === "ListItem") target = columnOf(state, outer.from);
    }
    const diff = target - column;
    if (diff === 0) return true;
    const changes: ChangeSpec[] = [];
    for (let n = state.doc.lineAt(item.from).number, last = state.doc.lineAt(item.to).number; n <= last; n++) {
      const line = state.doc.line(n);
      if (diff > 0) changes.push({ from: line.from, insert: " ".repeat(diff) });
      else {
        const lead = /^[ \t]*/.exec(line.text)![0].length;
        const cut = Math.min(lead, -diff);
        if (cut) changes.push({ from: line.from, to: line.from + cut });
      }
    }
    view.dispatch({ changes, userEvent: "input.indent" });
    return true;
  };
}
