// Finding rendered blocks on the page. A short document's article holds its
// blocks directly; a long one holds them in chunks (see block-chunks.ts).
// Chunks far from the view are not laid out, and measuring a block inside
// one would force its layout, so searches by position first pick the chunk
// and then measure only the blocks of that chunk and its neighbours.
import { firstBottomAtOrBelow } from "./hover/geometry";
import { jumpToTop } from "./jump-scroll";

const CHUNK = "tq-chunk";

/** Every rendered block of the page in order, narrowed by `filter` (e.g. `[data-kind="heading"]`). */
export function pageBlocks(article: Element, filter = ""): HTMLElement[] {
  const chunks = chunksOf(article);
  if (!chunks) return Array.from(article.querySelectorAll<HTMLElement>(`:scope > .tq-block${filter}`));
  return chunks.flatMap((c) => Array.from(c.querySelectorAll<HTMLElement>(`:scope > .tq-block${filter}`)));
}

/**
 * The rendered block that starts at `line`, narrowed by `filter`. On a
 * chunked page the chunk is found by its first line (chunks are in line
 * order), so the search never walks the whole page.
 */
export function pageBlockAtLine(article: Element, line: number, filter = ""): HTMLElement | null {
  const at = `:scope > .tq-block[data-line="${line}"]${filter}`;
  const chunks = chunksOf(article);
  if (!chunks) return article.querySelector<HTMLElement>(at);
  let lo = 0;
  let hi = chunks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (firstLine(chunks[mid]) <= line) lo = mid;
    else hi = mid - 1;
  }
  return chunks[lo]?.querySelector<HTMLElement>(at) ?? null;
}

/** The open editor's element, if any. */
export function pageEditor(article: Element): HTMLElement | null {
  const chunks = chunksOf(article);
  if (!chunks) return article.querySelector<HTMLElement>(":scope > .tq-edit");
  const open = chunks.find((c) => c.hasAttribute("data-open"));
  return open?.querySelector<HTMLElement>(":scope > .tq-edit") ?? null;
}

function firstLine(chunk: Element): number {
  return Number(chunk.getAttribute("data-from"));
}

// The article's own children: selectors with :scope would visit every
// element of the page to find them.
function chunksOf(article: Element): HTMLElement[] | null {
  const first = article.firstElementChild;
  // Chunked pages hold nothing but chunks before the canvas aids.
  if (!first?.classList.contains(CHUNK)) return null;
  const out: HTMLElement[] = [];
  for (let c: Element | null = first; c; c = c.nextElementSibling) if (c.classList.contains(CHUNK)) out.push(c as HTMLElement);
  return out;
}

export interface NearBlocks {
  /** The blocks (matching the filter) of the chunk at the position and of its neighbours. */
  blocks: HTMLElement[];
  /** The chunk just above those, whose blocks all lie above the position; null when none. */
  above: HTMLElement | null;
}

/**
 * The blocks near viewport position `y`: all of them on an unchunked page;
 * on a chunked one, those of the chunk reaching `y` and of the chunks on
 * either side of it.
 */
export function blocksNear(article: Element, y: number, filter = ""): NearBlocks {
  const chunks = chunksOf(article);
  if (!chunks) return { blocks: pageBlocks(article, filter), above: null };
  let at = firstBottomAtOrBelow(chunks.length, (i) => chunks[i].getBoundingClientRect().bottom, y);
  if (at < 0) at = chunks.length - 1;
  const from = Math.max(0, at - 1);
  const to = Math.min(chunks.length - 1, at + 1);
  const blocks: HTMLElement[] = [];
  for (let i = from; i <= to; i++) {
    blocks.push(...Array.from(chunks[i].querySelectorAll<HTMLElement>(`:scope > .tq-block${filter}`)));
  }
  return { blocks, above: from > 0 ? chunks[from - 1] : null };
}

/**
 * The line of the last heading in the chunks from `chunk` upwards, without
 * measuring any; a parked chunk carries its last heading's line itself.
 */
export function lastHeadingFrom(chunk: Element | null): number | null {
  for (let c: Element | null = chunk; c; c = c.previousElementSibling) {
    if (!c.classList.contains(CHUNK)) continue;
    if (c.hasAttribute("data-parked")) {
      const line = c.getAttribute("data-heading");
      if (line !== null) return Number(line);
      continue;
    }
    const found = c.querySelectorAll<HTMLElement>(':scope > .tq-block[data-kind="heading"]');
    if (found.length) return Number(found[found.length - 1].getAttribute("data-line"));
  }
  return null;
}

/** Asks the canvas for a heading of the page by its id (detail) when it is not drawn. */
export const ANCHOR_EVENT = "tq-anchor";

/** Scrolls to the element with `id` on the page, or asks the canvas to draw and show it. */
export function showAnchor(article: Element, id: string): void {
  const selector = `[id="${CSS.escape(id)}"]`;
  if (article.querySelector(selector)) jumpToTop(() => article.querySelector(selector));
  else article.dispatchEvent(new CustomEvent(ANCHOR_EVENT, { detail: id }));
}
