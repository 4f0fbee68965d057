"use client";
// Fenced and indented code and front matter: the code alone in a coloured
// editor, the fence's language in a field of its own; every change reports
// the whole block rebuilt around the code.

import { useLayoutEffect, useMemo, useRef } from "react";
import { EditorState, Prec } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { indentWithTab } from "@codemirror/commands";
import { placeCaret } from "./caret";
import { blockEdgeKeymap } from "./edge-keymap";
import { doneOnBlur, keepEditorFocus } from "./blur";
import { blockEditorExtensions } from "./extensions";
import { codeHighlighting, setLanguage } from "./code-highlight";
import { parseCodeBlock, rebuildCodeBlock } from "./code-block";
import type { BlockEditorProps } from "./protocol";

export interface CodeBlockEditorProps extends BlockEditorProps {
  /** The parsed block's kind ("code" or "frontmatter"). */
  kind: string;
}

export default function CodeBlockEditor(props: CodeBlockEditorProps) {
  const latest = useRef(props);
  latest.current = props;
  const parts = useMemo(() => parseCodeBlock(props.initial, props.kind), [props.initial, props.kind]);
  const info = useRef(parts.info);
  const host = useRef<HTMLPreElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const field = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    const parent = host.current;
    if (!parent) return;
    const call = () => latest.current;
    const report = (code: string) => call().onChange(rebuildCodeBlock(parts, code, info.current));
    const view = new EditorView({
      parent,
      state: EditorState.create({
        doc: parts.code,
        extensions: [
          blockEdgeKeymap(
            () => call().onDone(),
            (d) => call().onLeave(d),
            () => call().onAfter(),
          ),
          // Tab stays in the code: it indents rather than moving the focus away.
          Prec.high(keymap.of([indentWithTab])),
          EditorState.tabSize.of(2),
          codeHighlighting(parts.info),
          ...blockEditorExtensions,
          EditorView.updateListener.of((u) => {
            if (u.docChanged) report(u.state.doc.toString());
          }),
        ],
      }),
    });
    viewRef.current = view;
    placeCaret(view, props.caret);
    return () => {
      viewRef.current = null;
      view.destroy();
    };
    // Mounted once per edit session.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [parts]);

  const onBlur = useMemo(() => doneOnBlur(() => latest.current.onDone()), []);

  return (
    <div
      className="tq-block tq-edit"
      data-kind="code"
      data-line={props.line}
      onBlur={onBlur}
      onPointerDown={keepEditorFocus}
    >
      <pre className={parts.kind === "front" ? "md-frontmatter" : "md-code"} ref={host}>
        {parts.kind === "fence" && (
          <input
            ref={field}
            className="tq-lang"
            aria-label="Language"
            placeholder="language"
            spellCheck={false}
            autoCapitalize="off"
            autoCorrect="off"
            defaultValue={parts.info}
            onChange={(e) => {
              info.current = e.target.value.trim();
              const view = viewRef.current;
              if (!view) return;
              view.dispatch({ effects: setLanguage.of(info.current) });
              latest.current.onChange(rebuildCodeBlock(parts, view.state.doc.toString(), info.current));
            }}
            onKeyDown={(e) => {
              if (e.key === "Escape") {
                e.preventDefault();
                latest.current.onDone();
              } else if (e.key === "Enter" || e.key === "ArrowDown") {
                e.preventDefault();
                viewRef.current?.focus();
              }
            }}
          />
        )}
      </pre>
    </div>
  );
}
