/**
 * The CodeMirror view of the live table cell: one line of inline Markdown
 * rendered live, with the grid's keys first, the formatting keys and format
 * bar, the shared block-editor behaviour, a paste hook and a change report.
 */
import { EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { blockEditorExtensions } from "@/editor/extensions";
import { placeCaret, type CaretTarget } from "@/editor/caret";
import { liveMarkdownExtensions } from "@/editor/live";
import { liveField, visibleCaretPos } from "@/editor/live/field";
import { formatBarTracker, type FormatBarState } from "@/editor/format/tracker";
import { registerFormatCommands } from "@/editor/format/menu-commands";
import { cellKeymap, type CellKeyHandler } from "./cell-keys";

registerFormatCommands();

export interface CellViewHooks {
  onChange(text: string): void;
  onKey: CellKeyHandler;
  /** Answers true when the grid took the paste. */
  onPaste(event: ClipboardEvent): boolean;
  /** The format bar of the cell's selection, or none. */
  onBar(bar: FormatBarState | null): void;
}

/** The one place the live cell's editor is built. */
export function createCellView(parent: HTMLElement, text: string, hooks: () => CellViewHooks): EditorView {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        cellKeymap(() => hooks().onKey),
        // Inline mode: one line, pasted breaks become spaces.
        liveMarkdownExtensions("inline"),
        ...blockEditorExtensions,
        formatBarTracker((bar) => hooks().onBar(bar), false),
        EditorView.domEventHandlers({ paste: (event) => hooks().onPaste(event) }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) hooks().onChange(update.state.doc.toString());
        }),
      ],
    }),
  });
}

/** Places the caret, moving it out of syntax the live rendering hides. */
export function placeCellCaret(view: EditorView, caret: CaretTarget): void {
  placeCaret(view, caret, (pos, v) => visibleCaretPos(v.state, liveField, pos));
}
