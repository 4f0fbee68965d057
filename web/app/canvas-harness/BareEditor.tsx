"use client";

import { useEffect, useRef } from "react";
import { EditorState } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { markdown } from "@codemirror/lang-markdown";

/** A plain CodeMirror editor with nothing of ours around it: the benchmark's baseline. */
export default function BareEditor({ text }: { text: string }) {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!host.current) return;
    const view = new EditorView({
      parent: host.current,
      state: EditorState.create({
        doc: text,
        extensions: [history(), markdown(), EditorView.lineWrapping, keymap.of([...defaultKeymap, ...historyKeymap])],
      }),
    });
    view.focus();
    return () => view.destroy();
  }, [text]);
  return <div ref={host} className="tq-bare-editor" />;
}
