"use client";
// The whole Markdown text in one code editor. Every change of the user goes
// straight to the store (runs of typing coalesce into one undo step there);
// changes that come from the store (menu undo, reload, repair) replace the
// text without being sent back.

import { useLayoutEffect, useRef } from "react";
import { Annotation, EditorSelection, EditorState } from "@codemirror/state";
import { EditorView, highlightActiveLine, highlightActiveLineGutter, keymap, lineNumbers } from "@codemirror/view";
import { indentWithTab } from "@codemirror/commands";
import { findNext, findPrevious, openSearchPanel, replaceNext, search, searchKeymap } from "@codemirror/search";
import { registerCommandHandler } from "@/core/commands";
import { syntaxHighlighting } from "@codemirror/language";
import { docActions, getDocState, subscribeDocState } from "@/core/store";
import { editorKeymap, sourceEditorBase, sourceHighlightStyle } from "./extensions";
import { setSourceSearch } from "./find-state";

/** Marks a change that came from the store. */
const remote = Annotation.define<boolean>();

/** The 1-based line for a 0-based request, kept inside the text. */
export function clampLine(line: number, lines: number): number {
  return Math.min(Math.max(line + 1, 1), Math.max(lines, 1));
}

export function SourceView() {
  const host = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    const parent = host.current;
    if (!parent) return;
    const view = new EditorView({
      parent,
      state: EditorState.create({
        doc: getDocState().source,
        extensions: [
          ...sourceEditorBase,
          syntaxHighlighting(sourceHighlightStyle),
          lineNumbers(),
          highlightActiveLine(),
          highlightActiveLineGutter(),
          search({ top: true }),
          EditorView.contentAttributes.of({ "aria-label": "Markdown source" }),
          keymap.of([...editorKeymap, ...searchKeymap, indentWithTab]),
          EditorView.updateListener.of((update) => {
            if (!update.docChanged) return;
            if (update.transactions.some((tr) => tr.annotation(remote))) return;
            docActions.edit(update.state.doc.toString(), true);
          }),
        ],
      }),
    });

    // Store changes made elsewhere replace the text as one remote change.
    let lastNonce = getDocState().focus?.nonce ?? 0;
    const stop = subscribeDocState(() => {
      const doc = getDocState();
      const text = doc.source;
      if (text !== view.state.doc.toString()) {
        view.dispatch({
          changes: { from: 0, to: view.state.doc.length, insert: text },
          annotations: remote.of(true),
        });
      }
      const focus = doc.focus;
      if (focus && focus.nonce !== lastNonce) {
        lastNonce = focus.nonce;
        const line = view.state.doc.line(clampLine(focus.line, view.state.doc.lines));
        view.dispatch({
          selection: EditorSelection.range(line.from, line.to),
          effects: EditorView.scrollIntoView(line.from, { y: "center" }),
        });
        view.focus();
      }
    });

    setSourceSearch(() => {
      view.focus();
      openSearchPanel(view);
    });
    // The menu's Find Next and Previous work in the editor's own search.
    const searchCommand = (run: (v: EditorView) => boolean) => () => {
      openSearchPanel(view);
      run(view);
      return true;
    };
    const stops = [
      registerCommandHandler("find-next", searchCommand(findNext)),
      registerCommandHandler("find-previous", searchCommand(findPrevious)),
      registerCommandHandler("replace-next", searchCommand(replaceNext)),
    ];
    view.focus();
    return () => {
      stops.forEach((s) => s());
      setSourceSearch(null);
      stop();
      view.destroy();
    };
  }, []);

  return (
    <div className="tq-canvas">
      <div className="tq-source" ref={host} />
    </div>
  );
}

export default SourceView;
