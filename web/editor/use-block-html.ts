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
  // What the last render showed, by key: a map while blocks were still
  // pending, else the finished view itself, turned into a map only when a
  // later view needs it (after an edit every unchanged block is ready at
  // once, so that is seldom).
  const shown = useRef<Map<string, string> | { blocks: readonly Block[]; view: ProgressiveRender }>(new Map());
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
      const before = shownMap();
      for (let i = 0; i < blocks.length; i++) {
        const html = view.html(i);
        if (html !== null && before.get(blocks[i].key) !== html) {
          last = now;
          bump();
          return;
        }
      }
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [view, blocks]);

  function shownMap(): Map<string, string> {
    const was = shown.current;
    if (was instanceof Map) return was;
    const map = new Map<string, string>();
    was.blocks.forEach((b, i) => {
      const html = was.view.html(i);
      if (html !== null) map.set(b.key, html);
    });
    shown.current = map;
    return map;
  }

  const next = view.done ? null : new Map<string, string>();
  useEffect(() => {
    shown.current = next ?? { blocks, view };
  });
  return (index: number, block: Block): string | null => {
    const ready = view.html(index);
    if (ready !== null) {
      next?.set(block.key, ready);
      return ready;
    }
    const old = shownMap().get(block.key) ?? null;
    if (old !== null) next?.set(block.key, old);
    return old;
  };
}
