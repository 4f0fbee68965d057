import type { Extension } from "@codemirror/state";
import { EditorView, keymap, type KeyBinding } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { HighlightStyle, syntaxHighlighting, type TagStyle } from "@codemirror/language";
import { markdown, markdownLanguage } from "@codemirror/lang-markdown";
import { Emoji, Subscript, Superscript } from "@lezer/markdown";
import { tags as t } from "@lezer/highlight";
import { undoFallthroughKeymap } from "@/core/undo-fallthrough";

const syntaxMarks = [t.processingInstruction, t.meta, t.contentSeparator, t.labelName];

export const markdownHighlightRules: readonly TagStyle[] = [
  { tag: t.strong, fontWeight: "600" },
  { tag: t.emphasis, fontStyle: "italic" },
  { tag: t.strikethrough, textDecoration: "line-through" },
  { tag: t.link, color: "var(--brand-text)" },
  { tag: t.url, color: "var(--faint-foreground)" },
  { tag: syntaxMarks, color: "var(--faint-foreground)" },
  { tag: t.quote, color: "var(--muted-foreground)" },
];

export const sourceHighlightStyle = HighlightStyle.define([
  { tag: t.heading, fontWeight: "600", color: "var(--foreground)" },
  ...markdownHighlightRules,
]);

export const blockHighlightStyle = HighlightStyle.define([
  { tag: [...syntaxMarks, t.url], color: "var(--md-faint)" },
  { tag: t.heading, fontWeight: "600" },
]);

/** An editor that takes the look of the document block it stands in. */
export const transparentTheme: Extension = EditorView.theme({
  "&": { backgroundColor: "transparent", color: "inherit" },
});

/** Default bindings without comment toggling (meaningless in Markdown), then history. */
export const editorKeymap: readonly KeyBinding[] = [
  ...defaultKeymap.filter((binding) => binding.key !== "Mod-/"),
  ...historyKeymap,
];

export const blockEditorExtensions: readonly Extension[] = [
  history(),
  undoFallthroughKeymap,
  syntaxHighlighting(blockHighlightStyle),
  transparentTheme,
  keymap.of(editorKeymap),
];

/** Markdown as the documents use it: GitHub flavour plus sub/superscript and emoji. */
export function markdownSupport(): Extension {
  return markdown({ base: markdownLanguage, extensions: [Subscript, Superscript, Emoji] });
}

export const sourceEditorBase: readonly Extension[] = [
  history(),
  markdownSupport(),
  EditorView.lineWrapping,
  transparentTheme,
];
