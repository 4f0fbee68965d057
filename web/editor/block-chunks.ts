// Where a long document's blocks are grouped on the page. The browser's
// per-frame work (layout of the page's children, the visibility checks
// behind `content-visibility`) grows with the number of children, so past a
// few hundred blocks they sit in chunks of a few dozen and only the chunks
// near the view are laid out and painted.
//
// Cuts follow the blocks' keys, not their count: an edit, an insertion or a
// deletion moves only the cuts next to it, so every other chunk keeps its
// blocks and the page keeps its elements.

/** Below this many blocks the page holds the blocks directly. */
export const CHUNK_FROM = 200;
/** A cut is made before about one block in this many. */
export const CUT_ONE_IN = 24;
/** No chunk holds fewer blocks than this, save the last. */
export const MIN_CHUNK = 8;
/** No chunk holds more blocks than this. */
export const MAX_CHUNK = 96;

export interface ChunkBlock {
  key: string;
  kind: string;
}

function hash(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193);
  }
  return h >>> 0;
}

// Kinds whose blocks hold no layout boundary of their own: their margins
// meet a neighbour's, which a chunk boundary between them would change.
const OPEN_KINDS = new Set(["table", "details"]);

/**
 * May a chunk start at block `i`? Not after a heading (a heading's spacing
 * depends on the block before it, and a heading belongs with what follows),
 * and not between two blocks whose margins meet.
 */
function mayCut(blocks: readonly ChunkBlock[], i: number): boolean {
  const before = blocks[i - 1];
  if (before.kind === "heading") return false;
  return !(OPEN_KINDS.has(before.kind) && OPEN_KINDS.has(blocks[i].kind));
}

/**
 * Indices at which chunks start (the first is 0), or an empty list when the
 * document is short enough to go without chunks.
 */
export function chunkStarts(blocks: readonly ChunkBlock[]): number[] {
  if (blocks.length < CHUNK_FROM) return [];
  const starts = [0];
  let last = 0;
  for (let i = 1; i < blocks.length; i++) {
    const size = i - last;
    if (size < MIN_CHUNK) continue;
    // A chunk grown long takes the next cut its keys ask for even where
    // cuts are unwelcome, and is cut by count only when it doubles.
    const cut =
      size >= MAX_CHUNK * 2 ||
      (keyWantsCut(blocks[i]) && (size >= MAX_CHUNK || mayCut(blocks, i))) ||
      (size >= MAX_CHUNK && mayCut(blocks, i) && size % MIN_CHUNK === 0);
    if (!cut) continue;
    starts.push(i);
    last = i;
  }
  return starts;
}

/** Does the block's key ask for a cut before it? */
function keyWantsCut(block: ChunkBlock): boolean {
  return hash(block.key) % CUT_ONE_IN === 0;
}

/** The chunk (index into `starts`) that holds block `index`. */
export function chunkAt(starts: readonly number[], index: number): number {
  let lo = 0;
  let hi = starts.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (starts[mid] <= index) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** The first block that ends after `line` (blocks are in line order), or the block count. */
export function firstEndingAfter(blocks: readonly { end: number }[], line: number): number {
  let lo = 0;
  let hi = blocks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (blocks[mid].end > line) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}
