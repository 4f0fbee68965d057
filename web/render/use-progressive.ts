"use client";
// React face of ProgressiveRender: a canvas renders `view.html(i)` for each
// block, and a placeholder of `pendingHeight(block)` while it is null.
import { useEffect, useMemo, useSyncExternalStore } from "react";
import type { Block } from "./blocks";
import { ProgressiveRender, type ProgressiveOptions, type RenderBlock } from "./progressive";

export function useProgressiveBlocks(
  blocks: readonly Block[],
  render: RenderBlock,
  opts: ProgressiveOptions = {},
): ProgressiveRender {
  const { start, firstScreenLines, sliceMs } = opts;
  const view = useMemo(
    () => new ProgressiveRender(blocks, render, { start, firstScreenLines, sliceMs }),
    // `start` only matters for the first screen of a new document; it does not restart the work.
    [blocks, render],
  );
  useEffect(() => () => view.dispose(), [view]);
  useSyncExternalStore(
    (listener) => view.subscribe(listener),
    () => view.readyCount,
    () => 0,
  );
  return view;
}
