// Where the reader was in each document shown in this page, so going to the
// library and back (or to another document and back) opens it at the same
// place instead of its top.
import { blocksNear } from "./page-blocks";

export interface ReadingPosition {
  /** Source line of the block at the top of the view. */
  line: number;
  /** That block's top, in px from the view's top (negative: it starts above). */
  offset: number;
}

const positions = new Map<string, ReadingPosition>();
/** Documents remembered at most (the oldest go first). */
const KEEP = 50;

export function rememberPosition(docId: string, position: ReadingPosition): void {
  positions.delete(docId);
  positions.set(docId, position);
  if (positions.size > KEEP) positions.delete(positions.keys().next().value!);
}

export function recallPosition(docId: string): ReadingPosition | null {
  return positions.get(docId) ?? null;
}

export function forgetPositions(): void {
  positions.clear();
}

/** The block at the top of the view, or null at the very top (nothing to keep). */
export function topOfView(scroller: HTMLElement, article: HTMLElement): ReadingPosition | null {
  if (scroller.scrollTop <= 0) return null;
  const top = scroller.getBoundingClientRect().top;
  for (const block of blocksNear(article, top, "[data-line]").blocks) {
    const box = block.getBoundingClientRect();
    if (box.bottom > top) return { line: Number(block.getAttribute("data-line")), offset: box.top - top };
  }
  return null;
}

/**
 * Puts `block` back at its offset from the view's top, again on the next
 * frames while the blocks above it are still being drawn (their heights
 * change), until the reader scrolls or the page is drawn.
 */
export function placeBlock(scroller: HTMLElement, block: HTMLElement, offset: number, busy: () => boolean): void {
  let frames = 0;
  let set = -1;
  const place = () => {
    if (!block.isConnected) return;
    // The reader scrolled meanwhile: the page is theirs.
    if (set >= 0 && Math.abs(scroller.scrollTop - set) > 1) return;
    const delta = block.getBoundingClientRect().top - scroller.getBoundingClientRect().top - offset;
    if (Math.abs(delta) >= 1) scroller.scrollTop += delta;
    set = scroller.scrollTop;
    if (++frames < 120 && (frames < 4 || busy())) requestAnimationFrame(place);
  };
  place();
}
