"use client";
// The figure editor's code pane: a code editor on the figure's source. Its
// own changes write the source; changes made elsewhere (a tool, the label
// field) replace its text without being written back.

import { useEffect, useLayoutEffect, useRef } from "react";
import { Annotation, EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { placeCaret, type CaretTarget } from "./caret";
import { blockEdgeKeymap, type LeaveDirection } from "./edge-keymap";
import { blockEditorExtensions } from "./extensions";

const remote = Annotation.define<boolean>();

export interface FigurePaneProps {
  body: string;
  lang: string;
  caret: CaretTarget;
  onWrite: (body: string) => void;
  onDone: () => void;
  onLeave: (direction: LeaveDirection) => void;
  onAfter: () => void;
}

export function FigurePane(props: FigurePaneProps) {
  const host = useRef<HTMLPreElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const latest = useRef(props);
  latest.current = props;

  useLayoutEffect(() => {
    if (!host.current) return;
    const call = () => latest.current;
    const view = new EditorView({
      parent: host.current,
      state: EditorState.create({
        doc: call().body,
        extensions: [
          blockEdgeKeymap(
            () => call().onDone(),
            (d) => call().onLeave(d),
            () => call().onAfter(),
          ),
          ...blockEditorExtensions,
          EditorView.lineWrapping,
          EditorView.updateListener.of((u) => {
            if (u.docChanged && !u.transactions.some((tr) => tr.annotation(remote))) call().onWrite(u.state.doc.toString());
          }),
        ],
      }),
    });
    viewRef.current = view;
    placeCaret(view, call().caret);
    return () => {
      viewRef.current = null;
      view.destroy();
    };
  }, []);

  useEffect(() => {
    const view = viewRef.current;
    if (!view || view.state.doc.toString() === props.body) return;
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: props.body }, annotations: remote.of(true) });
  }, [props.body]);

  return <pre className="md-code tq-pane" data-lang={props.lang} ref={host} />;
}
