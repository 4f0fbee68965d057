"use client";

import { useEffect, useMemo, useReducer, useRef } from "react";
import type { Block } from "@/render/blocks";
import { ProgressiveRender, type RenderBlock } from "@/render/progressive";

/**
 * Least time between two showings of slices finished in the background;
 * longer for long documents, whose every showing costs more.
 */
function revealMs(blocks: number): number {
  return Math.max(250, blocks / 16);
}

/**
 * Rendered HTML per block, produced progressively. A block whose key was
 * shown before keeps that HTML until its new rendering is ready, so a commit
 * never flashes placeholders; and the canvas re-renders for a finished slice
 * only when some block would now look different.
 */
export function useBlockHtml(blocks: readonly Block[], render: RenderBlock) {
  const view = useMemo(() => new ProgressiveRender(blocks, render), [blocks, render]);
  const shown = useRef(new Map<string, string>());
  const [, bump] = useReducer((n: number) => n + 1, 0);

  useEffect(() => () => view.dispose(), [view]);
  useEffect(() => {
    // Every re-render of the canvas and the frame after it cost time in
    // proportion to the whole document, so the finished slices of a long
    // document are shown together now and then rather than one by one.
    let last = 0;
    const wait = revealMs(blocks.length);
    return view.subscribe(() => {
      const now = performance.now();
      if (!view.done && now - last < wait) return;
      for (let i = 0; i < blocks.length; i++) {
        const html = view.html(i);
        if (html !== null && shown.current.get(blocks[i].key) !== html) {
          last = now;
          bump();
          return;
        }
      }
    });
  }, [view, blocks]);

  const next = new Map<string, string>();
  useEffect(() => {
    shown.current = next;
  });
  return (index: number, block: Block): string | null => {
    const html = view.html(index) ?? shown.current.get(block.key) ?? null;
    if (html !== null) next.set(block.key, html);
    return html;
  };
}
