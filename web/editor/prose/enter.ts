// Enter in the prose editor, case by case: close a fence, fall through in
// code, open a math block, complete a table header, continue a list, start
// a paragraph, continue or end a quote.
import { EditorSelection, type EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import { insertNewlineContinueMarkupCommand } from "@codemirror/lang-markdown";
import type { SyntaxNode } from "@lezer/common";
import { splitTableRow } from "@/check/table-model";

const FENCE_LINE = /^\s*(`{3,}|~{3,})[^`]*$/;
const TABLE_HEADER = /^\s*\|.*\|\s*$/;
const QUOTE_PREFIX = /^(\s*>\s?)+/;
const CODE_LIKE = new Set(["FencedCode", "CodeBlock", "HTMLBlock", "Table", "CommentBlock"]);

const continueList = insertNewlineContinueMarkupCommand({ nonTightLists: false });

function ancestors(state: EditorState, pos: number): SyntaxNode[] {
  const out: SyntaxNode[] = [];
  for (let n: SyntaxNode | null = syntaxTree(state).resolveInner(pos, -1); n; n = n.parent) out.push(n);
  return out;
}

/** Enter; `restart` hands a new code block, formula or table to its own editor. */
export function proseEnter(view: EditorView, restart: (lineOffset: number) => void): boolean {
  const state = view.state;
  const sel = state.selection.main;
  const head = sel.head;
  const line = state.doc.lineAt(head);
  const chain = ancestors(state, head);
  const has = (name: string) => chain.some((n) => n.name === name);
  const inListOrQuote = has("ListItem") || has("Blockquote");
  const handOver = () => {
    if (!inListOrQuote) restart(line.number - 1);
    return true;
  };
  const atEnd = sel.empty && head === line.to;

  const fence = FENCE_LINE.exec(line.text);
  const code = chain.find((n) => n.name === "FencedCode");
  if (atEnd && fence && code && code.getChildren("CodeMark").length < 2) {
    view.dispatch({
      changes: { from: line.to, insert: "\n\n" + fence[1] },
      selection: EditorSelection.cursor(line.to + 1),
      userEvent: "input",
    });
    return handOver();
  }
  if (chain.some((n) => CODE_LIKE.has(n.name))) return false;

  if (line.text.trim() === "$$") {
    let earlier = 0;
    for (let n = 1; n < line.number; n++) if (state.doc.line(n).text.trim() === "$$") earlier++;
    if (earlier % 2 === 0) {
      view.dispatch({
        changes: { from: line.to, insert: "\n\n$$" },
        selection: EditorSelection.cursor(line.to + 1),
        userEvent: "input",
      });
      return handOver();
    }
  }

  if (atEnd && TABLE_HEADER.test(line.text)) {
    const cells = splitTableRow(line.text);
    if (cells.length >= 2) {
      const insert =
        "\n| " + cells.map(() => "---").join(" | ") + " |" + "\n| " + cells.map(() => "").join(" | ") + " |";
      view.dispatch({ changes: { from: line.to, insert }, selection: EditorSelection.cursor(line.to + 1), userEvent: "input" });
      return handOver();
    }
  }

  if (has("ListItem") && continueList(view)) {
    // An empty item ended the list: a blank line keeps what follows out of it.
    const now = view.state;
    const at = now.doc.lineAt(now.selection.main.head);
    if (at.text === "" && at.number > 1 && now.doc.line(at.number - 1).text.trim() !== "") {
      view.dispatch({ changes: { from: at.from, insert: "\n" }, selection: EditorSelection.cursor(at.from + 1), userEvent: "input" });
    }
    return true;
  }

  if (!has("Blockquote")) {
    view.dispatch(state.replaceSelection("\n\n"), { userEvent: "input", scrollIntoView: true });
    return true;
  }

  const prefix = QUOTE_PREFIX.exec(line.text)?.[0] ?? "";
  if (line.text.slice(prefix.length).trim() !== "") {
    view.dispatch(state.replaceSelection("\n" + prefix.trimEnd() + "\n" + prefix), { userEvent: "input", scrollIntoView: true });
    return true;
  }
  // An empty quoted line: the run of bare prefix lines ending here goes, and a paragraph starts.
  let first = line.number;
  while (first > 1 && /^(\s*>\s?)+\s*$/.test(state.doc.line(first - 1).text)) first--;
  const from = first > 1 ? state.doc.line(first).from - 1 : state.doc.line(first).from;
  view.dispatch({
    changes: { from, to: line.to, insert: "\n\n" },
    selection: EditorSelection.cursor(from + 2),
    userEvent: "input",
    scrollIntoView: true,
  });
  return true;
}
