"use client";

import { useEffect, useMemo, useReducer, useRef } from "react";
import type { Block } from "@/render/blocks";
import { ProgressiveRender, type RenderBlock } from "@/render/progressive";

/**
 * Least time between two showings of slices finished in the background;
 * longer for long documents, whose every showing costs more, but never so
 * long that one showing has seconds of finished blocks to put on the page
 * at once (a 10 MB draft froze for four seconds at a time).
 */
function revealMs(blocks: number): number {
  return Math.min(1000, Math.max(250, blocks / 16));
}

/** Rendering done at once while the page is drawn after an edit, in ms. */
const EDIT_RENDER_MS = 24;

/**
 * Rendered HTML per block, produced progressively. A block whose key was
 * shown before keeps that HTML until its new rendering is ready (when the
 * rendering itself changed, a new theme say), so a commit never flashes
 * placeholders; unchanged blocks are ready at once from the render's cache.
 */
export function useBlockHtml(blocks: readonly Block[], render: RenderBlock) {
  // After an edit of a document already shown whole, the blocks on the page
  // that the edit changed are rendered at once, as they are drawn (no
  // placeholder flashes), and the rest is looked up after the frame is painted.
  const previous = useRef<{ view: ProgressiveRender; render: RenderBlock } | null>(null);
  const { view, onEdit } = useMemo(() => {
    const was = previous.current;
    const edit = was !== null && was.render === render && was.view.done;
    return { view: new ProgressiveRender(blocks, render, edit ? { firstScreenLines: 0, afterPaint: true } : {}), onEdit: edit };
  }, [blocks, render]);
  if (previous.current?.view !== view) previous.current = { view, render };
  // The rendering before the current one: its cache stands in for blocks
  // the current one has not reached yet.
  const earlier = useRef<{ current: RenderBlock; before: RenderBlock | null }>({ current: render, before: null });
  if (earlier.current.current !== render) earlier.current = { current: render, before: earlier.current.current };
  const before = earlier.current.before;
  const [, bump] = useReducer((n: number) => n + 1, 0);
  // Slices that finish before the listener is in place are shown at once.
  // (Blocks this render takes from the cache count as ready too, but need
  // no second render.)
  const renderedSlices = view.slices;

  useEffect(() => () => view.dispose(), [view]);
  useEffect(() => {
    // Every re-render of the canvas and the frame after it cost time in
    // proportion to the whole document, so the finished slices of a long
    // document are shown together now and then rather than one by one.
    let last = 0;
    let shown = view.readyCount;
    const wait = revealMs(blocks.length);
    if (view.slices !== renderedSlices) bump();
    return view.subscribe(() => {
      const now = performance.now();
      if (!view.done && now - last < wait) return;
      if (view.readyCount === shown) return;
      last = now;
      shown = view.readyCount;
      bump();
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [view, blocks]);

  // An edit changes a few blocks; a long draft's parse handing over its next
  // part can bring hundreds onto the page at once. Blocks past this much
  // work in one drawing wait for the background, as placeholders.
  let spent = 0;
  const htmlAt = (index: number, block: Block): string | null => {
    const ready = view.html(index);
    if (ready !== null) return ready;
    if (onEdit && spent < EDIT_RENDER_MS) {
      const t0 = performance.now();
      const html = view.ensure(index);
      spent += performance.now() - t0;
      return html;
    }
    return before?.peek?.(block) ?? null;
  };
  return Object.assign(htmlAt, {
    /** Whether blocks are still being rendered in the background; asked after the page is drawn, whose lookups may have finished it. */
    busy: (): boolean => !view.done,
    /** The block's HTML now, rendered at once if it is not ready. */
    now: (index: number): string | null => view.ensure(index),
  });
}
