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
  return cutFrom(blocks, [0], 1, null);
}

/**
 * The cuts of `blocks` after an edit of `before` (whose cuts were
 * `beforeStarts`), equal to `chunkStarts(blocks)`. Cuts before the first
 * changed block stand; the scan runs from there until it is in step with the
 * old cuts again inside the unchanged tail, whose cuts are then moved over.
 * Blocks are compared by key and kind.
 */
export function chunkStartsAfter(before: readonly ChunkBlock[], beforeStarts: readonly number[], blocks: readonly ChunkBlock[]): number[] {
  if (blocks.length < CHUNK_FROM || beforeStarts.length === 0) return chunkStarts(blocks);
  const same = (a: ChunkBlock, b: ChunkBlock) => a === b || (a.key === b.key && a.kind === b.kind);
  const limit = Math.min(before.length, blocks.length);
  let head = 0;
  while (head < limit && same(before[head], blocks[head])) head++;
  if (head === before.length && head === blocks.length) return [...beforeStarts];
  let tail = 0;
  while (tail < limit - head && same(before[before.length - 1 - tail], blocks[blocks.length - 1 - tail])) tail++;
  // Decisions at i look at blocks i-1 and i and at the last cut: those before `head` are unchanged.
  const starts: number[] = [];
  for (const s of beforeStarts) {
    if (s >= Math.max(1, head)) break;
    starts.push(s);
  }
  const shift = blocks.length - before.length;
  return cutFrom(blocks, starts, Math.max(1, head), { before: beforeStarts, from: blocks.length - tail + 1, shift });
}

interface OldCuts {
  before: readonly number[];
  /** From this index on, block i and block i-1 are unchanged (they were i-shift, i-1-shift). */
  from: number;
  shift: number;
}

/** Scans from block `from` with the cuts so far; with `old`, stops once in step with the old cuts. */
function cutFrom(blocks: readonly ChunkBlock[], starts: number[], from: number, old: OldCuts | null): number[] {
  let last = starts[starts.length - 1];
  // Index into the old cuts of the last old cut before the old index of i.
  let k = 0;
  for (let i = from; i < blocks.length; i++) {
    if (old && i >= old.from) {
      const j = i - old.shift;
      while (k + 1 < old.before.length && old.before[k + 1] < j) k++;
      // Same last cut (moved), same blocks from here on: the rest is the old cuts moved.
      if (old.before[k] + old.shift === last) {
        for (let m = k + 1; m < old.before.length; m++) starts.push(old.before[m] + old.shift);
        return starts;
      }
    }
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
