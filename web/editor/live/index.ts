// Live Markdown rendering in editors: one call gives the CodeMirror
// extensions of a live editor in block mode (the prose editor) or inline
// mode (one-line editors: footnote definitions, table cells).
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { isDesktop } from "@/core/bridge";
import { inlineEditorExtensions } from "../format/keymap";
import { blockMarkdown } from "./language";
import { liveField, liveMarkdown } from "./field";
import type { LiveOptions } from "./build";
import "./live.css";

export { liveField, liveMarkdown, visibleCaretPos } from "./field";
export type { LiveOptions, LiveState } from "./build";

export type LiveMode = "block" | "inline";

/**
 * The live editor's Markdown language, rendering and (inline mode) the
 * formatting keys and one-line filters. Block editors add their own keys.
 */
export function liveMarkdownExtensions(mode: LiveMode, options: LiveOptions = {}): Extension {
  const engine = isDesktop() ? desktopEditor : [];
  if (mode === "inline") return [engine, inlineEditorExtensions(liveField, options)];
  return [engine, blockMarkdown(), liveMarkdown({ ...options, inline: false })];
}

/** Marks editors shown by the desktop's web engine (see live.css). */
const desktopEditor = EditorView.editorAttributes.of({ class: "tq-desktop-editor" });
