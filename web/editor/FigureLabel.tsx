"use client";
// The field over a node's label in a drawing: centred on the label's text,
// a little larger than it, in the drawing's type size.

import { useLayoutEffect, useRef, type KeyboardEvent, type RefObject } from "react";
import { drawnNodeIds, type LabelTarget } from "./flowchart";
import { svgLabelText } from "./figure-parts";

/** The SVG text of the label: by node id, else the first text that reads the same. */
export function labelElement(view: Element, target: LabelTarget): Element | null {
  if (target.node) {
    for (const g of Array.from(view.querySelectorAll("svg g.node"))) {
      if (drawnNodeIds([g.id])[0] === target.node) {
        const text = g.querySelector("text");
        if (text) return text;
      }
    }
  }
  return Array.from(view.querySelectorAll("svg text")).find((t) => svgLabelText(t) === target.value) ?? null;
}

export interface FigureLabelProps {
  target: LabelTarget;
  figure: RefObject<HTMLElement | null>;
  view: RefObject<HTMLElement | null>;
  onInput: (value: string) => void;
  onKeyDown: (e: KeyboardEvent<HTMLInputElement>) => void;
}

export function FigureLabel({ target, figure, view, onInput, onKeyDown }: FigureLabelProps) {
  const box = useRef<HTMLDivElement>(null);

  // Placed after every render: the drawing may have been drawn again.
  useLayoutEffect(() => {
    const el = box.current;
    const frame = figure.current;
    const drawing = view.current;
    if (!el || !frame || !drawing) return;
    const text = labelElement(drawing, target);
    if (!text) return;
    const r = text.getBoundingClientRect();
    const f = frame.getBoundingClientRect();
    const svg = text.closest("svg");
    const viewBox = svg?.viewBox?.baseVal;
    const scale = svg && viewBox && viewBox.width ? svg.getBoundingClientRect().width / viewBox.width : 1;
    const size = parseFloat(getComputedStyle(text).fontSize) || 16;
    const width = r.width + 16;
    const height = r.height + 6;
    el.style.left = `${r.left - f.left + r.width / 2 - width / 2}px`;
    el.style.top = `${r.top - f.top + r.height / 2 - height / 2}px`;
    el.style.width = `${Math.max(width, 60)}px`;
    el.style.height = `${height}px`;
    el.style.fontSize = `${size * scale}px`;
    el.style.opacity = "1";
  });

  return (
    <div className="tq-label" ref={box} data-value={target.value}>
      <input
        aria-label="Label"
        spellCheck={false}
        autoFocus
        value={target.value}
        onFocus={(e) => e.currentTarget.select()}
        onChange={(e) => onInput(e.target.value)}
        onKeyDown={onKeyDown}
      />
    </div>
  );
}
