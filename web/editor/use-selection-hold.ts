"use client";

import { useEffect, useRef, useState, type RefObject } from "react";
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

  useEffect(() => {
    const update = () => {
      const next = measure(article.current, order.current);
      setHold((was) =>
        was.freeze === next.freeze && was.span?.from === next.span?.from && was.span?.to === next.span?.to ? was : next,
      );
    };
    document.addEventListener("selectionchange", update);
    return () => document.removeEventListener("selectionchange", update);
  }, [article]);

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
