"use client";
// Diagrams, display math and HTML blocks: the figure stays in place, drawn
// again from its source as it changes; the source is edited in a code pane
// below it and, for flowcharts, through a tool row and a field over a node's
// label. Reports the whole block (fence or "$$" lines included).

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { KeyboardEvent as ReactKeyboardEvent, PointerEvent as ReactPointerEvent } from "react";
import { useDocument } from "@/core/render-context";
import { Button } from "@/ui";
import { Icon } from "@/ui/icons";
import { doneOnBlur, keepEditorFocus } from "./blur";
import { FigurePane } from "./FigurePane";
import { FigureLabel } from "./FigureLabel";
import { figureKinds, splitFigure, svgLabelText, svgTextAt, type FigureKind } from "./figure-parts";
import {
  addStep, applyLabel, drawnNodeIds, flowDirection, labelById, labelByText, setDirection, type Direction, type LabelTarget,
} from "./flowchart";
import type { BlockEditorProps } from "./protocol";

export const DIAGRAM_PREVIEW_MS = 250;

// Whether the next diagram editor of the page opens with its code pane.
let codePaneWanted = false;

export interface FigureEditorProps extends BlockEditorProps {
  kind: FigureKind;
}

type Lookup = LabelTarget | "code" | null;

export default function FigureEditor(props: FigureEditorProps) {
  const { kind } = props;
  const { preview } = useDocument();
  const latest = useRef(props);
  latest.current = props;
  const parts = useMemo(() => splitFigure(kind, props.initial), [kind, props.initial]);
  const [body, setBody] = useState(parts.body);
  const bodyRef = useRef(parts.body);
  const [previewBody, setPreviewBody] = useState(parts.body);
  const figure = useRef<HTMLDivElement>(null);
  const view = useRef<HTMLDivElement>(null);

  const previewHtml = useMemo(
    () => preview(parts.head + previewBody + parts.tail),
    [preview, parts, previewBody],
  );
  const [drawn, setDrawn] = useState(previewHtml);
  // A diagram keeps its last drawing until the new one is drawn.
  const shownHtml = kind !== "diagram" ? previewHtml : previewHtml.includes("data-rendered") ? previewHtml : drawn;
  useEffect(() => {
    if (kind === "diagram" && previewHtml.includes("data-rendered")) setDrawn(previewHtml);
  }, [kind, previewHtml]);

  const [codeShown, setCodeShown] = useState(
    () => kind !== "diagram" || codePaneWanted || previewHtml.includes("data-failed"),
  );
  const [label, setLabel] = useState<LabelTarget | null>(null);
  const direction = kind === "diagram" ? flowDirection(body) : null;

  // ---- writing ----------------------------------------------------------------

  const timer = useRef<number | undefined>(undefined);
  const writeBody = useCallback(
    (next: string) => {
      bodyRef.current = next;
      setBody(next);
      latest.current.onChange(parts.head + next + parts.tail);
      window.clearTimeout(timer.current);
      timer.current = window.setTimeout(() => setPreviewBody(next), kind === "diagram" ? DIAGRAM_PREVIEW_MS : 0);
    },
    [kind, parts],
  );
  useEffect(() => () => window.clearTimeout(timer.current), []);

  // ---- labels -------------------------------------------------------------------

  const nodeIds = useCallback((): string[] => {
    const ids = Array.from(view.current?.querySelectorAll("svg g.node") ?? []).map((g) => g.id);
    return drawnNodeIds(ids);
  }, []);

  const lookup = useCallback(
    (element: Element): Lookup => {
      const text = svgTextAt(element);
      if (!text) return null;
      const value = svgLabelText(text);
      const source = bodyRef.current;
      const isFlow = flowDirection(source) !== null;
      const nodeId = isFlow ? drawnNodeIds([text.closest("g.node")?.id ?? ""])[0] : undefined;
      const byId = nodeId ? labelById(source, nodeId) : null;
      if (byId) return byId;
      const same = Array.from(view.current?.querySelectorAll("svg text") ?? []).filter((t) => svgLabelText(t) === value);
      return labelByText(source, value, same.indexOf(text), same.length) ?? "code";
    },
    [],
  );

  // A diagram opened by a click on one of its labels opens that label's field.
  useLayoutEffect(() => {
    const caret = props.caret;
    if (kind === "diagram" && typeof caret === "object") {
      const hit = document.elementFromPoint(caret.x, caret.y);
      const found = hit && view.current?.contains(hit) ? lookup(hit) : null;
      if (found === "code") setCodeShown(true);
      else if (found) setLabel(found);
    }
    // Only at the start of the session.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The figure takes the focus unless a field or the pane did.
  useEffect(() => {
    if (!codeShown && !label) figure.current?.focus({ preventScroll: true });
    // First render only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onLabelInput = (value: string) => {
    if (!label) return;
    setLabel({ ...label, value });
    writeBody(applyLabel(label, value));
  };

  const onLabelKey = (e: ReactKeyboardEvent<HTMLInputElement>) => {
    if (!label) return;
    if (e.key === "Enter") {
      e.preventDefault();
      setLabel(null);
      figure.current?.focus({ preventScroll: true });
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      writeBody(label.base);
      setLabel(null);
      figure.current?.focus({ preventScroll: true });
    } else if (e.key === "Tab") {
      e.preventDefault();
      if (!label.node) {
        setLabel(null);
        return;
      }
      const ids = nodeIds();
      const at = ids.indexOf(label.node);
      const next = ids[(at + (e.shiftKey ? -1 : 1) + ids.length) % ids.length];
      setLabel(next ? labelById(bodyRef.current, next) : null);
    }
  };

  // ---- tools ----------------------------------------------------------------------

  const changeDirection = (to: Direction) => {
    const next = setDirection(bodyRef.current, to);
    if (label) {
      // The header lies before every label: move the open field's range with
      // it, and rebase it, so its next keystroke keeps the new direction.
      const base = setDirection(label.base, to);
      const shift = base.length - label.base.length;
      setLabel({ ...label, base, from: label.from + shift, to: label.to + shift });
    }
    writeBody(next);
  };

  const addNewStep = () => {
    const ids = nodeIds();
    const from = label?.node ?? ids[ids.length - 1] ?? null;
    const step = addStep(bodyRef.current, ids, from);
    writeBody(step.body);
    setLabel(labelById(step.body, step.id));
  };

  const toggleCode = () => {
    const next = !codeShown;
    codePaneWanted = next;
    setCodeShown(next);
    setLabel(null);
    if (!next) figure.current?.focus({ preventScroll: true });
  };

  const deleteFigure = () => {
    latest.current.onChange("");
    latest.current.onDone();
  };

  // ---- events -------------------------------------------------------------------------

  const onKeyDown = (e: ReactKeyboardEvent<HTMLDivElement>) => {
    if (e.target !== figure.current) return;
    const p = latest.current;
    const act = (fn: () => void) => {
      e.preventDefault();
      fn();
    };
    if (e.key === "Escape") act(p.onDone);
    else if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) act(p.onAfter);
    else if (e.key === "ArrowUp" || e.key === "ArrowLeft") act(() => p.onLeave(-1));
    else if (e.key === "ArrowDown" || e.key === "ArrowRight") act(() => p.onLeave(1));
  };

  const onPointerDown = (e: ReactPointerEvent<HTMLDivElement>) => {
    keepEditorFocus(e);
    if (kind !== "diagram" || e.button !== 0) return;
    const target = e.target as Element;
    if (target.closest(".tq-tools, .tq-label")) return;
    if (target.closest(".tq-pane")) {
      setLabel(null);
      return;
    }
    const found = lookup(target);
    if (found === "code") {
      setCodeShown(true);
      setLabel(null);
    } else if (!found) {
      setLabel(null);
      figure.current?.focus({ preventScroll: true });
    } else {
      setLabel(found);
    }
  };

  const onBlur = useMemo(() => doneOnBlur(() => latest.current.onDone()), []);

  const failed = shownHtml.includes("data-failed") || previewHtml.includes("data-failed");
  return (
    <div
      ref={figure}
      className="tq-block tq-edit tq-figure"
      data-kind={kind}
      data-line={props.line}
      data-code={codeShown ? "" : undefined}
      tabIndex={-1}
      onKeyDown={onKeyDown}
      onPointerDown={onPointerDown}
      onBlur={onBlur}
    >
      {kind === "diagram" && (
        <div className="tq-tools" role="toolbar" aria-label="Diagram">
          {direction && (
            <>
              <Button
                variant="ghost"
                aria-label="Top to bottom"
                title="Top to bottom"
                aria-pressed={direction === "TD" || direction === "TB"}
                onClick={() => changeDirection("TD")}
              >
                <Icon name="arrow-down" aria-hidden="true" />
              </Button>
              <Button
                variant="ghost"
                aria-label="Left to right"
                title="Left to right"
                aria-pressed={direction === "LR"}
                onClick={() => changeDirection("LR")}
              >
                <Icon name="arrow-right" aria-hidden="true" />
              </Button>
              <hr />
            </>
          )}
          <Button variant="ghost" onClick={addNewStep}>
            <Icon name="plus" aria-hidden="true" /> Step
          </Button>
          <hr />
          <Button variant="ghost" aria-pressed={codeShown} onClick={toggleCode}>
            <Icon name="code" aria-hidden="true" /> Code
          </Button>
          <hr />
          <Button variant="ghost" aria-label="Delete diagram" title="Delete diagram" onClick={deleteFigure}>
            <Icon name="x" aria-hidden="true" />
          </Button>
          {failed && (
            <span className="tq-tools-note">
              <Icon name="alert" aria-hidden="true" /> Not valid yet
            </span>
          )}
        </div>
      )}
      <div className="tq-view" ref={view} dangerouslySetInnerHTML={{ __html: shownHtml }} />
      {label && (
        <FigureLabel
          key={`${label.node}:${label.from}:${label.base.length}`}
          target={label}
          figure={figure}
          view={view}
          onInput={onLabelInput}
          onKeyDown={onLabelKey}
        />
      )}
      {codeShown && (
        <FigurePane
          body={body}
          lang={figureKinds[kind]}
          caret={typeof props.caret === "object" ? "end" : props.caret}
          onWrite={writeBody}
          onDone={() => latest.current.onDone()}
          onLeave={(d) => latest.current.onLeave(d)}
          onAfter={() => latest.current.onAfter()}
        />
      )}
    </div>
  );
}
