// The formatting keys and the extensions of one-line live editors (footnote
// definitions, table cells).
import { EditorState, Prec, type Extension, type StateField } from "@codemirror/state";
import { EditorView, keymap, type KeyBinding } from "@codemirror/view";
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { Emoji, Subscript, Superscript } from "@lezer/markdown";
import { liveField, liveMarkdown } from "../live/field";
import type { LiveOptions, LiveState } from "../live/build";
import { clearFormatting } from "./clear";
import { markAwareDelete } from "./delete";
import { askLink } from "./links";
import { toggleFormat } from "./spans";

export function formatKeymap(field: StateField<LiveState> = liveField): readonly KeyBinding[] {
  return [
    { key: "Backspace", run: markAwareDelete(field, false) },
    { key: "Delete", run: markAwareDelete(field, true) },
    { key: "Mod-b", run: (v) => toggleFormat(v, "bold"), preventDefault: true },
    { key: "Mod-i", run: (v) => toggleFormat(v, "italic"), preventDefault: true },
    { key: "Mod-e", run: (v) => toggleFormat(v, "code"), preventDefault: true },
    { key: "Mod-Shift-x", run: (v) => toggleFormat(v, "strike"), preventDefault: true },
    { key: "Mod-Shift-h", run: (v) => toggleFormat(v, "mark"), preventDefault: true },
    { key: "Mod-k", run: askLink, preventDefault: true },
    { key: "Mod-\\", run: clearFormatting },
  ];
}

const BLOCK_PARSERS = [
  "LinkReference",
  "IndentedCode",
  "FencedCode",
  "Blockquote",
  "HorizontalRule",
  "BulletList",
  "OrderedList",
  "ATXHeading",
  "HTMLBlock",
  "SetextHeading",
  "Table",
  "TaskList",
];

/** Markdown with inline syntax only. */
export function inlineMarkdown(): Extension {
  return markdown({
    base: markdownLanguage,
    extensions: [Subscript, Superscript, Emoji, { remove: BLOCK_PARSERS }],
    addKeymap: false,
    completeHTMLTags: false,
  });
}

/** Pasted line breaks (with the white space around them) become one space. */
const oneLinePaste = EditorView.clipboardInputFilter.of((text) => text.replace(/\s*[\r\n]\s*/g, " "));

/** Nothing may make the text longer than one line. */
const oneLine = EditorState.transactionFilter.of((tr) => (tr.docChanged && tr.newDoc.lines > 1 ? [] : tr));

export function inlineEditorExtensions(field: StateField<LiveState> = liveField, options: LiveOptions = {}): Extension {
  void field;
  return [
    Prec.high(keymap.of(formatKeymap(field))),
    inlineMarkdown(),
    EditorView.lineWrapping,
    oneLinePaste,
    oneLine,
    liveMarkdown({ ...options, inline: true }),
  ];
}
