// Live Markdown rendering in editors: one call gives the CodeMirror
// extensions of a live editor in block mode (the prose editor) or inline
// mode (one-line editors: footnote definitions, table cells).
import type { Extension } from "@codemirror/state";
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
  if (mode === "inline") return inlineEditorExtensions(liveField, options);
  return [blockMarkdown(), liveMarkdown({ ...options, inline: false })];
}
