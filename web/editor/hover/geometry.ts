// Pure measurements behind the canvas's hover tools, gap line and reading
// modes: boxes in, positions and lines out, so each is tested without a page.
import type { LineBlock } from "../line-edits";

export interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

/** What the pointer is over: the open editor, the block starting at a line, or nothing. */
export type HoverTarget = null | "edit" | number;

export interface Gap {
  /** The middle of the space, where the line is drawn. */
  top: number;
  left: number;
  width: number;
  /** The whole space between the two blocks, which takes the pointer. */
  height: number;
}

/** Block kinds with a copy button, and its label. */
export const copyLabels: Readonly<Record<string, string>> = {
  table: "Copy table",
  code: "Copy code",
  diagram: "Copy as image",
};

/** Narrower spaces between blocks are a margin, not a place to click. */
export const MIN_GAP = 8;

/**
 * The gap line for a pointer at `y`, over `count` blocks in page order whose
 * boxes `boxAt` gives (viewport coordinates); `origin` is the article's box,
 * to which the answer is relative. Blocks are found by halving, so a long
 * document costs a few measurements per move.
 */
export function findGap(count: number, boxAt: (i: number) => Box, y: number, origin: { top: number; left: number }): Gap | null {
  // First block whose top lies below the pointer.
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (boxAt(mid).top > y) hi = mid;
    else lo = mid + 1;
  }
  if (lo === 0 || lo === count) return null;
  const above = boxAt(lo - 1);
  const below = boxAt(lo);
  if (above.bottom >= y) return null;
  if (below.top - above.bottom < MIN_GAP) return null;
  const left = Math.max(above.left, below.left);
  const right = Math.min(above.right, below.right);
  return {
    top: (above.bottom + below.top) / 2 - origin.top,
    left: left - origin.left,
    width: right - left,
    height: below.top - above.bottom,
  };
}

export function sameGap(a: Gap | null, b: Gap | null): boolean {
  return a === b || (a !== null && b !== null && a.top === b.top && a.left === b.left && a.width === b.width && a.height === b.height);
}

/** The open edit as the insertion line needs it. */
export interface OpenEdit {
  start: number;
  end: number;
}

/**
 * Where a block added below the target goes. Commits the open editor (through
 * `commit`, which answers the line delta) and moves the line by that delta when
 * it lies after the edit.
 */
export function insertLineAfter(
  target: HoverTarget,
  blocks: readonly LineBlock[],
  edit: OpenEdit | null,
  commit: () => number,
): number {
  if (target === null) return 0;
  if (target === "edit") {
    if (!edit) return 0;
    return edit.end + commit();
  }
  const block = blocks.find((b) => b.start === target);
  const line = block ? block.end : target;
  if (!edit) return line;
  const delta = commit();
  return line > edit.start ? line + delta : line;
}

/** The extent of a block: leftmost and rightmost edges of non-empty boxes, relative to `originLeft`. */
export function horizontalExtent(boxes: readonly Box[], originLeft: number): { from: number; to: number } | null {
  let from = Infinity;
  let to = -Infinity;
  for (const b of boxes) {
    if (b.right - b.left <= 0) continue;
    from = Math.min(from, b.left);
    to = Math.max(to, b.right);
  }
  return from === Infinity ? null : { from: from - originLeft, to: to - originLeft };
}

export const TOOL_SIZE = 24;
const FIRST_LINE_REACH = 120;

/**
 * The tools' top relative to the article: centred on the first line of text
 * when it starts near the block's top, else on the block's first line height.
 */
export function toolsTop(element: { top: number }, firstLine: { top: number; bottom: number } | null, lineHeight: number, originTop: number): number {
  if (firstLine && firstLine.top - element.top < FIRST_LINE_REACH) {
    return (firstLine.top + firstLine.bottom) / 2 - TOOL_SIZE / 2 - originTop;
  }
  const lh = Number.isFinite(lineHeight) ? lineHeight : TOOL_SIZE;
  return element.top - originTop + Math.max(0, (lh - TOOL_SIZE) / 2);
}

/**
 * Index of the first of `count` blocks (in page order) whose bottom lies at or
 * below `reference`; the last block when all lie above, -1 when there are none.
 */
export function firstBottomAtOrBelow(count: number, bottomAt: (i: number) => number, reference: number): number {
  if (count === 0) return -1;
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (bottomAt(mid) >= reference) hi = mid;
    else lo = mid + 1;
  }
  return Math.min(lo, count - 1);
}

/** Index of the last of `count` headings whose top lies at or above `reference`, or -1. */
export function lastTopAtOrAbove(count: number, topAt: (i: number) => number, reference: number): number {
  let lo = 0;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (topAt(mid) <= reference) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

/** The focus-mode reading position: the top edge at first, then at most half the height down. */
export function focusReference(scrollerTop: number, scrollTop: number, height: number): number {
  return scrollerTop + Math.min(scrollTop, height / 2);
}

/** How far to scroll so the caret's middle meets the scroller's; 0 when within 4 px. */
export function typewriterOffset(caret: { top: number; bottom: number }, scroller: { top: number; bottom: number }): number {
  const offset = (caret.top + caret.bottom) / 2 - (scroller.top + scroller.bottom) / 2;
  return Math.abs(offset) > 4 ? offset : 0;
}
