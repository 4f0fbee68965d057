"use client";

import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { EditorState, Prec } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { placeCaret } from "../caret";
import { doneOnBlur, keepEditorFocus } from "../blur";
import { blockEditorExtensions } from "../extensions";
import type { CaretTarget } from "../caret";
import { liveMarkdownExtensions } from "../live";
import { liveField, visibleCaretPos } from "../live/field";
import { formatBarTracker, type FormatBarState } from "../format/tracker";
import FormatBar from "../format/FormatBar";

export const footnoteDefinitionPattern = /^(\s{0,3}\[\^[^\]\s]+\]:\s*)(.*)$/;

export interface FootnoteEditorProps {
  initial: string;
  caret: CaretTarget;
  line: number;
  html: string;
  index: number;
  onChange: (text: string) => void;
  onDone: () => void;
}

/** One footnote definition edited in place inside the rendered footnote list. */
export default function FootnoteEditor(props: FootnoteEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const [bar, setBar] = useState<FormatBarState | null>(null);
  const { initial, caret, index, html } = props;

  useLayoutEffect(() => {
    const wrapper = host.current;
    const items = wrapper?.querySelectorAll("li.footnote-item");
    const paragraph = items?.[index]?.querySelector("p");
    const match = footnoteDefinitionPattern.exec(initial);
    if (!paragraph || !match) return;
    const [, prefix, text] = match;
    const kept = Array.from(paragraph.childNodes);
    paragraph.replaceChildren();
    paragraph.classList.add("tq-cell");
    const done = () => (latest.current.onDone(), true);
    const view = new EditorView({
      parent: paragraph,
      state: EditorState.create({
        doc: text,
        extensions: [
          Prec.highest(
            keymap.of([
              { key: "Escape", run: done },
              { key: "Enter", run: done },
              { key: "Mod-Enter", run: done },
            ]),
          ),
          liveMarkdownExtensions("inline"),
          ...blockEditorExtensions,
          formatBarTracker(setBar, false),
          EditorView.updateListener.of((update) => {
            if (update.docChanged) latest.current.onChange(prefix + update.state.doc.toString());
          }),
        ],
      }),
    });
    placeCaret(view, caret, (pos, v) => visibleCaretPos(v.state, liveField, pos));
    return () => {
      view.destroy();
      paragraph.classList.remove("tq-cell");
      paragraph.replaceChildren(...kept);
    };
  }, [initial, caret, index, html]);

  const onBlur = useMemo(() => doneOnBlur(() => latest.current.onDone()), []);
  const inner = useMemo(() => ({ __html: html }), [html]);

  return (
    <div
      ref={host}
      className="tq-block tq-edit"
      data-kind="footnotes"
      data-line={props.line}
      data-readonly=""
      onBlur={onBlur}
      onPointerDown={keepEditorFocus}
    >
      <div dangerouslySetInnerHTML={inner} />
      {bar && <FormatBar bar={bar} blocks={false} />}
    </div>
  );
}
