// What can be inserted: the "/" menu of the prose editor and the canvas's Add menu.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { IconName } from "@/ui/icons";
import type { CaretTarget } from "../caret";

export interface InsertItem {
  label: string;
  text: string;
  keep: boolean;
  caret: CaretTarget;
  icon: IconName;
}

const item = (label: string, text: string, icon: IconName, keep = false, caret: CaretTarget = "end"): InsertItem => ({
  label,
  text,
  keep,
  caret,
  icon,
});

export const insertItems: readonly (InsertItem | null)[] = [
  item("Text", "", "text"),
  item("Heading", "## ", "heading"),
  item("Bulleted list", "- ", "list"),
  item("Numbered list", "1. ", "list-ordered"),
  item("Checklist", "- [ ] ", "list-checks"),
  null,
  item("Table", "| Column 1 | Column 2 | Column 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |", "table", true, "start"),
  item("Diagram", "```mermaid\nflowchart TD\n  A[Start] --> B[Next step]\n```", "workflow", true),
  item("Code block", "```\n\n```", "code"),
  item("Formula", "$$\n\n$$", "sigma"),
  item("Image", "![]()", "picture"),
  null,
  item("Quote", "> ", "quote"),
  item("Callout", "> [!NOTE]\n> ", "info"),
  item("Divider", "---\n\n", "minus", true),
];

export const blockInsertItems: ReadonlySet<string> = new Set(["Table", "Diagram", "Code block", "Formula", "Image"]);

export function insertItemNamed(label: string): InsertItem {
  return insertItems.find((i) => i?.label === label)!;
}

const blank = (text: string) => text.trim() === "";

/** Places an insert item at the caret's line (after the caret's paragraph when that line has text). */
export function insertItem(view: EditorView, entry: InsertItem, restart: (lineOffset: number) => void): void {
  let state = view.state;
  let line = state.doc.lineAt(state.selection.main.head);
  const trimmed = line.text.trim();
  if (trimmed !== "" && trimmed !== "/") {
    let last = line.number;
    while (last < state.doc.lines && !blank(state.doc.line(last + 1).text)) last++;
    const end = state.doc.line(last).to;
    view.dispatch({ changes: { from: end, insert: "\n\n" }, selection: EditorSelection.cursor(end + 2), userEvent: "input" });
    state = view.state;
    line = state.doc.lineAt(end + 2);
  }
  const above = line.number > 1 && !blank(state.doc.line(line.number - 1).text);
  const below = line.number < state.doc.lines && !blank(state.doc.line(line.number + 1).text);
  const before = above ? "\n" : "";
  const after = below ? "\n" : "";
  const text = entry.text.replace(/\n+$/, "");
  if (blockInsertItems.has(entry.label)) {
    view.dispatch({ changes: { from: line.from, to: line.to, insert: before + text + after }, userEvent: "input" });
    restart(line.number - 1 + (above ? 1 : 0));
    return;
  }
  const insert = before + text + (entry.keep ? "\n\n" + after : "");
  const caret = line.from + insert.length - (entry.keep ? after.length : 0);
  view.dispatch({
    changes: { from: line.from, to: line.to, insert },
    selection: EditorSelection.cursor(caret),
    userEvent: "input",
    scrollIntoView: true,
  });
  view.focus();
}
