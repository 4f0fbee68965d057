/**
 * The CodeMirror view of the live table cell: one line of inline Markdown
 * with the grid's keys first, the shared block-editor behaviour, a paste
 * hook and a change report.
 */
import { EditorState, type Extension, type Transaction } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { blockEditorExtensions, markdownSupport } from "@/editor/extensions";
import { cellKeymap, type CellKeyHandler } from "./cell-keys";

export interface CellViewHooks {
  onChange(text: string): void;
  onKey: CellKeyHandler;
  /** Answers true when the grid took the paste. */
  onPaste(event: ClipboardEvent): boolean;
}

/**
 * A cell holds one line: pasted line breaks become spaces, any other change
 * that would make a second line is dropped.
 */
export const singleLine: Extension = EditorState.transactionFilter.of((tr: Transaction) => {
  if (!tr.docChanged || tr.newDoc.lines === 1) return tr;
  if (!tr.isUserEvent("input.paste")) return [];
  const specs: { from: number; to: number; insert: string }[] = [];
  tr.changes.iterChanges((from, to, _fromB, _toB, inserted) => {
    specs.push({ from, to, insert: inserted.toString().replace(/\s*(\r\n?|\n)\s*/g, " ") });
  });
  const changes = tr.startState.changes(specs);
  const head = changes.mapPos(tr.startState.selection.main.to, 1);
  return { changes, selection: { anchor: head }, userEvent: "input.paste", scrollIntoView: true };
});

/** The one place the live cell's editor is built. */
export function createCellView(parent: HTMLElement, text: string, hooks: () => CellViewHooks): EditorView {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        cellKeymap(() => hooks().onKey),
        singleLine,
        markdownSupport(),
        ...blockEditorExtensions,
        EditorView.lineWrapping,
        EditorView.domEventHandlers({ paste: (event) => hooks().onPaste(event) }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) hooks().onChange(update.state.doc.toString());
        }),
      ],
    }),
  });
}
