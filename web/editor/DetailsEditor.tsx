"use client";
// A <details> block: one editor for the summary line, one for the body;
// every change reports the element rebuilt around the two texts.

import { useLayoutEffect, useMemo, useRef } from "react";
import { EditorSelection, EditorState, Prec } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";
import { isCaretPoint, placeCaret, type CaretTarget } from "./caret";
import { sourceOffset } from "./rendered-offset";
import { blockEdgeKeymap } from "./edge-keymap";
import { doneOnBlur, keepEditorFocus } from "./blur";
import { blockEditorExtensions } from "./extensions";
import { detailsPattern } from "./patterns";
import type { BlockEditorProps } from "./protocol";

export interface DetailsParts {
  head: string;
  summary: string;
  summaryClose: string;
  body: string;
  close: string;
}

export function parseDetails(text: string): DetailsParts | null {
  const m = detailsPattern.exec(text);
  if (!m) return null;
  return { head: m[1], summary: m[2], summaryClose: m[3], body: m[4], close: m[5] };
}

export function rebuildDetails(p: DetailsParts, summary: string, body: string): string {
  return p.head + summary + p.summaryClose + body + p.close;
}

function pointInside(el: Element | null, caret: CaretTarget): boolean {
  if (!el || typeof caret !== "object") return false;
  const r = el.getBoundingClientRect();
  return caret.x >= r.left && caret.x <= r.right && caret.y >= r.top && caret.y <= r.bottom;
}

export default function DetailsEditor(props: BlockEditorProps) {
  const latest = useRef(props);
  latest.current = props;
  const parts = useMemo(() => parseDetails(props.initial), [props.initial]);
  const summaryHost = useRef<HTMLDivElement>(null);
  const bodyHost = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    if (!parts || !summaryHost.current || !bodyHost.current) return;
    const call = () => latest.current;
    let summaryView: EditorView | null = null;
    let bodyView: EditorView | null = null;
    const report = () => {
      if (summaryView && bodyView) {
        call().onChange(rebuildDetails(parts, summaryView.state.doc.toString(), bodyView.state.doc.toString()));
      }
    };
    const toBody = () => {
      if (!bodyView) return false;
      bodyView.dispatch({ selection: EditorSelection.cursor(0) });
      bodyView.focus();
      return true;
    };
    const changed = EditorView.updateListener.of((u) => {
      if (u.docChanged) report();
    });
    summaryView = new EditorView({
      parent: summaryHost.current,
      state: EditorState.create({
        doc: parts.summary,
        extensions: [
          Prec.highest(
            keymap.of([
              { key: "Enter", run: toBody },
              { key: "Tab", run: toBody },
              { key: "ArrowDown", run: toBody },
              { key: "Escape", run: () => (call().onDone(), true) },
              { key: "Mod-Enter", run: () => (call().onAfter(), true) },
              { key: "ArrowUp", run: () => (call().onLeave(-1), true) },
            ]),
          ),
          ...blockEditorExtensions,
          // The summary is one line.
          EditorState.transactionFilter.of((tr) => (tr.docChanged && tr.newDoc.lines > 1 ? [] : tr)),
          changed,
        ],
      }),
    });
    bodyView = new EditorView({
      parent: bodyHost.current,
      state: EditorState.create({
        doc: parts.body,
        extensions: [
          blockEdgeKeymap(
            () => call().onDone(),
            (d) => {
              if (d > 0) return call().onLeave(1);
              const s = summaryView!;
              s.dispatch({ selection: EditorSelection.cursor(s.state.doc.length) });
              s.focus();
            },
            () => call().onAfter(),
          ),
          ...blockEditorExtensions,
          EditorView.lineWrapping,
          changed,
        ],
      }),
    });
    const caret = props.caret;
    const summary = summaryView.state.doc.toString();
    const body = bodyView.state.doc.toString();
    // The pressed character of the rendered element, found in the two texts
    // as one; each editor then takes it as an offset into its own text.
    const hit = isCaretPoint(caret) && caret.rendered ? sourceOffset(caret.rendered.text, caret.rendered.offset, `${summary}\n${body}`) : null;
    if (hit !== null && isCaretPoint(caret)) {
      const inSummary = hit <= summary.length;
      const text = inSummary ? summary : body;
      placeCaret(inSummary ? summaryView : bodyView, { ...caret, rendered: { text, offset: inSummary ? hit : hit - summary.length - 1 } });
    } else if (caret === "start" || pointInside(summaryHost.current, caret)) placeCaret(summaryView, caret);
    else placeCaret(bodyView, caret);
    return () => {
      summaryView?.destroy();
      bodyView?.destroy();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [parts]);

  const onBlur = useMemo(() => doneOnBlur(() => latest.current.onDone()), []);

  return (
    <div className="tq-block tq-edit" data-kind="html" data-line={props.line} onBlur={onBlur} onPointerDown={keepEditorFocus}>
      {parts && (
        <div className="tq-details">
          <div className="tq-summary">
            <i aria-hidden="true" />
            <div ref={summaryHost} />
          </div>
          <div className="tq-details-body" ref={bodyHost} />
        </div>
      )}
    </div>
  );
}
