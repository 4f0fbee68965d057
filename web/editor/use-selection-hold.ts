"use client";

import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import type { ChunkHold } from "./use-chunk-parking";

export interface SelectionHold {
  /** The chunks a selection on the page spans, kept drawn so that copying takes all of its text. */
  span: ChunkHold | null;
  /** A selection lies on the page: no chunk is parked under it. */
  freeze: boolean;
}

const NONE: SelectionHold = { span: null, freeze: false };

/**
 * Watches the selection over a chunked page (`keys`: the chunks' keys in
 * order). Select all, or a drag from one chunk into another, spans the
 * chunks between, parked ones included.
 */
export function useSelectionHold(article: RefObject<HTMLElement | null>, keys: readonly string[]): SelectionHold {
  const [hold, setHold] = useState<SelectionHold>(NONE);
  const order = useRef(keys);
  order.current = keys;

  // Select all over the page puts the selection's ends on the page itself,
  // between its children; those children change as parked chunks are drawn,
  // so after each render the ends are put back: at the start, at the end, or
  // before the same child. Noted before the hold changes: that render may
  // come before other listeners of the same event.
  const ends = useRef<{ start: Node | null; end: Node | null } | null>(null);
  useEffect(() => {
    const note = () => {
      const page = article.current;
      const selection = document.getSelection();
      ends.current = null;
      if (!page || order.current.length === 0 || !selection || selection.rangeCount === 0 || selection.isCollapsed) return;
      const range = selection.getRangeAt(0);
      if (range.startContainer !== page && range.endContainer !== page) return;
      ends.current = {
        start: range.startContainer === page ? (page.childNodes[range.startOffset] ?? null) : range.startContainer,
        end: range.endContainer === page ? (page.childNodes[range.endOffset] ?? null) : null,
      };
    };
    const update = () => {
      note();
      const next = measure(article.current, order.current);
      setHold((was) =>
        was.freeze === next.freeze && was.span?.from === next.span?.from && was.span?.to === next.span?.to ? was : next,
      );
    };
    document.addEventListener("selectionchange", update);
    return () => document.removeEventListener("selectionchange", update);
  }, [article]);

  useLayoutEffect(() => {
    const page = article.current;
    const was = ends.current;
    const selection = document.getSelection();
    if (!page || !was || !selection || selection.rangeCount === 0) return;
    const range = selection.getRangeAt(0);
    const at = (node: Node | null) => (node === null ? page.childNodes.length : Array.prototype.indexOf.call(page.childNodes, node));
    if (range.startContainer === page && was.start?.parentNode === page) {
      const i = at(was.start);
      if (i >= 0 && i !== range.startOffset) range.setStart(page, i);
    }
    if (range.endContainer === page && (was.end === null || was.end.parentNode === page)) {
      const i = at(was.end);
      if (i >= 0 && i !== range.endOffset) range.setEnd(page, i);
    }
    // The browser keeps what it made of the selection when it was set; set
    // again, it takes in the blocks drawn since.
    if (range.startContainer === page || range.endContainer === page) {
      const again = range.cloneRange();
      selection.removeAllRanges();
      selection.addRange(again);
    }
  });

  return keys.length ? hold : NONE;
}

function measure(page: HTMLElement | null, keys: readonly string[]): SelectionHold {
  const selection = document.getSelection();
  if (!page || keys.length === 0 || !selection || selection.isCollapsed || selection.rangeCount === 0) return NONE;
  const range = selection.getRangeAt(0);
  if (!range.intersectsNode(page)) return NONE;
  const last = keys.length - 1;
  const from = chunkIndex(page, range.startContainer, keys) ?? 0;
  const to = chunkIndex(page, range.endContainer, keys) ?? last;
  return from === to ? { span: null, freeze: true } : { span: { from, to }, freeze: true };
}

/** The index of the chunk holding `node`, or null when it lies outside every chunk. */
function chunkIndex(page: HTMLElement, node: Node, keys: readonly string[]): number | null {
  const el = node instanceof Element ? node : node.parentElement;
  const chunk = el?.closest(".tq-chunk");
  if (!chunk || !page.contains(chunk)) return null;
  const i = keys.indexOf(chunk.getAttribute("data-key") ?? "");
  return i < 0 ? null : i;
}
