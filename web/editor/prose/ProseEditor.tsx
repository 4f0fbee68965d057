"use client";

import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { EditorState } from "@codemirror/state";
import { EditorView, placeholder } from "@codemirror/view";
import { placeCaret } from "../caret";
import { blockEdgeKeymap } from "../edge-keymap";
import { doneOnBlur, keepEditorFocus } from "../blur";
import { blockEditorExtensions } from "../extensions";
import { containEditorLayout } from "../layout-boundary";
import type { ProseEditorProps } from "../protocol";
import { liveMarkdownExtensions } from "../live";
import { liveField, visibleCaretPos } from "../live/field";
import { flowBefore, flowMargins, isHeadingFlow } from "../live/patterns";
import { formatBarTracker, type FormatBarState } from "../format/tracker";
import FormatBar from "../format/FormatBar";
import { proseKeys } from "./prose-keys";
import { registerFormatCommands } from "../format/menu-commands";

registerFormatCommands();

export const PROSE_PLACEHOLDER = "Type, or press / to add a table, diagram or image";

/** Margins and kind of the wrapper from the first and last flows, so the editor fills the rendered block's space. */
function applyMargins(view: EditorView, wrapper: HTMLElement, first: boolean, afterHeading: boolean): void {
  const live = view.state.field(liveField, false);
  if (!live) return;
  const before = first ? 0 : flowBefore(live.first, null, afterHeading);
  const top = before === 0 ? "0px" : `calc(${before} * var(--md-size))`;
  const bottom = `calc(${flowMargins[live.last][1]} * var(--md-size))`;
  const kind = isHeadingFlow(live.last) ? "heading" : "paragraph";
  // Written only when they change: a margin or kind written on every
  // keystroke would lay out and restyle the whole page around the editor.
  if (wrapper.style.marginTop !== top) wrapper.style.marginTop = top;
  if (wrapper.style.marginBottom !== bottom) wrapper.style.marginBottom = bottom;
  if (wrapper.getAttribute("data-kind") !== kind) wrapper.setAttribute("data-kind", kind);
}

/**
 * The editor of paragraphs, headings, lists, quotes and callouts: the
 * block's Markdown shown as the rendered document, with word-processor keys.
 */
export default function ProseEditor(props: ProseEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const [bar, setBar] = useState<FormatBarState | null>(null);
  const { initial, caret, first, afterHeading } = props;

  useLayoutEffect(() => {
    const wrapper = host.current;
    if (!wrapper) return;
    const call = () => latest.current;
    const view: EditorView = new EditorView({
      parent: wrapper,
      state: EditorState.create({
        doc: initial,
        extensions: [
          blockEdgeKeymap(
            () => call().onDone(),
            (direction) => call().onLeave(direction),
          ),
          proseKeys({ join: () => call().onJoin(), restart: (offset) => call().onRestart(offset) }),
          placeholder(PROSE_PLACEHOLDER),
          EditorView.lineWrapping,
          liveMarkdownExtensions("block", { note: (label) => call().note(label) }),
          ...blockEditorExtensions,
          formatBarTracker(setBar, true),
          EditorView.updateListener.of((update) => {
            if (!update.docChanged) return;
            call().onChange(update.state.doc.toString());
            applyMargins(update.view, wrapper, first, afterHeading);
          }),
        ],
      }),
    });
    applyMargins(view, wrapper, first, afterHeading);
    const release = containEditorLayout(wrapper, view.dom);
    placeCaret(view, caret, (pos, v) => visibleCaretPos(v.state, liveField, pos));
    return () => {
      release();
      view.destroy();
    };
  }, [initial, caret, first, afterHeading]);

  const onBlur = useMemo(() => doneOnBlur(() => latest.current.onDone()), []);

  return (
    <div
      ref={host}
      className="tq-block tq-edit tq-live"
      data-line={props.line}
      onBlur={onBlur}
      onPointerDown={keepEditorFocus}
    >
      {bar && <FormatBar bar={bar} blocks />}
    </div>
  );
}
