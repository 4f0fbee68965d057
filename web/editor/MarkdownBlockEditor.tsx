"use client";

import { useLayoutEffect, useMemo, useRef } from "react";
import { EditorState, Prec } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { placeCaret } from "./caret";
import { blockEdgeKeymap } from "./edge-keymap";
import { doneOnBlur, keepEditorFocus } from "./blur";
import { blockEditorExtensions, markdownSupport } from "./extensions";
import { containEditorLayout } from "./layout-boundary";
import type { BlockEditorProps } from "./protocol";

export interface MarkdownBlockEditorProps extends BlockEditorProps {
  /** Block kind, shown as the wrapper's data-kind. */
  kind: string;
  /** Mod-Enter opens a paragraph below (code-like editors); otherwise it only closes. */
  withAfter: boolean;
  /** Backspace at the very start: answers whether the canvas joined the blocks. */
  onJoin?: () => boolean;
}

/**
 * The general CodeMirror block editor: the block's Markdown with syntax
 * colouring and the shared edge, blur and undo behaviour. Mounted once per
 * edit session; callbacks are read through a reference so re-renders of the
 * canvas never rebuild it.
 */
export default function MarkdownBlockEditor(props: MarkdownBlockEditorProps) {
  const host = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const initial = useRef({ text: props.initial, caret: props.caret, withAfter: props.withAfter });

  // Built and focused in the same commit that inserts the wrapper: with a
  // passive effect a key pressed right after the block opened (after a focus
  // request, say) could land on the page before the editor existed.
  useLayoutEffect(() => {
    const parent = host.current;
    if (!parent) return;
    const call = () => latest.current;
    const start = initial.current;
    const join = Prec.high(
      keymap.of([
        {
          key: "Backspace",
          run: (view) => {
            const sel = view.state.selection.main;
            const onJoin = call().onJoin;
            if (!onJoin || !sel.empty || sel.head !== 0) return false;
            return onJoin();
          },
        },
      ]),
    );
    const view = new EditorView({
      parent,
      state: EditorState.create({
        doc: start.text,
        extensions: [
          blockEdgeKeymap(
            () => call().onDone(),
            (direction) => call().onLeave(direction),
            start.withAfter ? () => call().onAfter() : undefined,
          ),
          join,
          ...blockEditorExtensions,
          markdownSupport(),
          EditorView.lineWrapping,
          EditorView.updateListener.of((update) => {
            if (update.docChanged) call().onChange(update.state.doc.toString());
          }),
        ],
      }),
    });
    const release = containEditorLayout(parent, view.dom);
    placeCaret(view, start.caret);
    return () => {
      release();
      view.destroy();
    };
  }, []);

  const onBlur = useMemo(() => doneOnBlur(() => latest.current.onDone()), []);

  return (
    <div
      ref={host}
      className="tq-block tq-edit"
      data-kind={props.kind}
      data-line={props.line}
      onBlur={onBlur}
      onPointerDown={keepEditorFocus}
    />
  );
}
