// Finding rendered blocks on the page. A short document's article holds its
// blocks directly; a long one holds them in chunks (see block-chunks.ts).
// Chunks far from the view are not laid out, and measuring a block inside
// one would force its layout, so searches by position first pick the chunk
// and then measure only the blocks of that chunk and its neighbours.
import { firstBottomAtOrBelow } from "./hover/geometry";

const CHUNK = "tq-chunk";

/** Every rendered block of the page in order, narrowed by `filter` (e.g. `[data-kind="heading"]`). */
export function pageBlocks(article: Element, filter = ""): HTMLElement[] {
  return Array.from(
    article.querySelectorAll<HTMLElement>(`:scope > .tq-block${filter}, :scope > .${CHUNK} > .tq-block${filter}`),
  );
}

/** The rendered block that starts at `line`, narrowed by `filter`. */
export function pageBlockAtLine(article: Element, line: number, filter = ""): HTMLElement | null {
  const at = `.tq-block[data-line="${line}"]${filter}`;
  return article.querySelector<HTMLElement>(`:scope > ${at}, :scope > .${CHUNK} > ${at}`);
}

function chunksOf(article: Element): HTMLElement[] | null {
  const first = article.firstElementChild;
  // Chunked pages hold nothing but chunks before the canvas aids.
  if (!first?.classList.contains(CHUNK)) return null;
  return Array.from(article.querySelectorAll<HTMLElement>(`:scope > .${CHUNK}`));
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

/** The last block matching `filter` in the chunks from `chunk` upwards, without measuring any. */
export function lastBlockFrom(chunk: Element | null, filter = ""): HTMLElement | null {
  for (let c: Element | null = chunk; c; c = c.previousElementSibling) {
    if (!c.classList.contains(CHUNK)) continue;
    const found = c.querySelectorAll<HTMLElement>(`:scope > .tq-block${filter}`);
    if (found.length) return found[found.length - 1];
  }
  return null;
}
