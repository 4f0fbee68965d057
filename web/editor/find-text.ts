// Searching in slices between frames, so that a query on a long document
// never holds the page. Find counts the page's text, block by block: each
// block's text is read from its rendered HTML (page-text.ts, the same text
// the drawn block shows) once per rendering and kept folded, so a query is
// one pass over the kept texts. Replacing searches the Markdown source: what
// a source hides (its parse) is worked out once per text and kept, and an
// edit reparses only around itself.
import type { Tree } from "@lezer/common";
import { foldCase, hiddenSteps, matchSteps, parseSteps, type Span, type Steps } from "./find-source";
import { htmlText } from "./page-text";

/** A block as find reads it: where it starts, its key and kind, and its rendered HTML. */
export interface FindBlock {
  start: number;
  key: string;
  kind: string;
}

/**
 * The matches of one query on the page: for each, in page order, the index
 * (in the searched list) of the block that shows it. A block's matches are
 * next to each other, so a match's rank in its block is its distance from
 * the block's first.
 */
export interface PageMatches {
  query: string;
  blocks: readonly FindBlock[];
  at: Int32Array;
}

// Each block's folded page text, by block key, with the HTML it was read from.
const pageTexts = new Map<string, { html: string; folded: string }>();

/** The folded text block `block` shows, read from `html`, kept while the HTML stays. */
export function pageTextOf(block: FindBlock, html: string): string {
  const known = pageTexts.get(block.key);
  if (known && known.html === html) return known.folded;
  const folded = foldCase(htmlText(html));
  pageTexts.set(block.key, { html, folded });
  return folded;
}

/** Blocks read without work between two pauses. */
const READ_RUN = 256;
/** Blocks whose HTML is asked for ahead together. */
const AHEAD = 32;

/** A block's rendered HTML; `ahead` renders a run of blocks together, as the page does in the background. */
export type BlockHtml = ((block: FindBlock) => string) & { ahead?: (blocks: readonly FindBlock[]) => void };

/** Reads the folded page text of each block in turn, handing it to `each`, in steps. */
function* readSteps(blocks: readonly FindBlock[], html: BlockHtml, each: (k: number, text: string) => void): Steps<void> {
  // Texts of an older rendering are let go of once the page has twice its blocks.
  if (pageTexts.size > blocks.length * 2 + 1024) pageTexts.clear();
  let run = 0;
  for (let i = 0; i < blocks.length; i++) {
    if (html.ahead && i % AHEAD === 0) {
      html.ahead(blocks.slice(i, i + AHEAD));
      yield;
    }
    const block = blocks[i];
    const known = pageTexts.get(block.key);
    const markup = html(block);
    each(i, known && known.html === markup ? known.folded : pageTextOf(block, markup));
    if (known?.html !== markup || ++run >= READ_RUN) {
      run = 0;
      yield;
    }
  }
}

/** Reads every block's text ahead of the first query, in steps. */
export function prepareSteps(blocks: readonly FindBlock[], html: BlockHtml): Steps<void> {
  return readSteps(blocks, html, () => {});
}

/**
 * The matches of `query` (case ignored, no overlaps) in the text of
 * `blocks`, in steps; `html` answers a block's rendered HTML.
 */
export function* pageSearchSteps(blocks: readonly FindBlock[], html: BlockHtml, query: string): Steps<PageMatches> {
  const q = foldCase(query);
  const found: number[] = [];
  if (q) {
    yield* readSteps(blocks, html, (k, text) => {
      for (let at = text.indexOf(q); at !== -1; at = text.indexOf(q, at + q.length)) found.push(k);
    });
  }
  return { query, blocks, at: Int32Array.from(found) };
}

/** Index of the first match of block `k` (or of the first block after it). */
export function firstMatchOf(matches: PageMatches, k: number): number {
  let lo = 0;
  let hi = matches.at.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (matches.at[mid] < k) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** Index in `blocks` of the block starting at `line`, or -1. */
export function blockAtLine(blocks: readonly FindBlock[], line: number): number {
  let lo = 0;
  let hi = blocks.length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (blocks[mid].start === line) return mid;
    if (blocks[mid].start < line) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

interface TextIndex {
  source: string;
  folded: string | null;
  tree: Tree | null;
  hidden: Span[] | null;
  /** Works the index out; shared by the searches that wait for it. */
  build: Steps<void>;
}

let index: TextIndex | null = null;
let lastTree: { source: string; tree: Tree } | undefined;

/** Folded a piece at a time: lower-casing 10 MB at once would hold a frame. */
const FOLD_PIECE = 1 << 19;

function* buildSteps(entry: TextIndex): Steps<void> {
  const { source } = entry;
  const pieces: string[] = [];
  for (let at = 0; at < source.length; at += FOLD_PIECE) {
    pieces.push(foldCase(source.slice(at, at + FOLD_PIECE)));
    yield;
  }
  entry.folded = pieces.length === 1 ? pieces[0] : pieces.join("");
  yield;
  entry.tree = yield* parseSteps(entry.source, lastTree);
  lastTree = { source: entry.source, tree: entry.tree };
  entry.hidden = yield* hiddenSteps(entry.source, entry.tree);
}

function indexOf(source: string): TextIndex {
  if (index?.source !== source) {
    const entry: TextIndex = { source, folded: null, tree: null, hidden: null, build: undefined as unknown as Steps<void> };
    entry.build = buildSteps(entry);
    index = entry;
  }
  return index;
}

/** Offsets of the query in `source` as find counts them, in steps. */
export function* searchSteps(source: string, query: string): Steps<number[]> {
  if (!query) return [];
  const entry = indexOf(source);
  while (entry.hidden === null) {
    const r = entry.build.next();
    if (r.done) break;
    yield;
  }
  return yield* matchSteps(entry.folded!, foldCase(query), entry.hidden!);
}

/** Starts working out the index of `source` in the background (cancel with the answer). */
export function prepareText(source: string): () => void {
  const entry = indexOf(source);
  if (entry.hidden) return () => {};
  return runSliced(
    (function* () {
      while (entry.hidden === null && !entry.build.next().done) yield;
    })(),
    () => {},
  );
}

/** How long one slice may run, in ms: well within a frame. */
export const SLICE_MS = 8;

/**
 * Runs `steps` a slice at a time, each a separate task, so input and
 * painting come in between; `done` gets the answer. The first slice runs at
 * once: a short text is searched without waiting. Answers a function that
 * stops the work.
 */
export function runSliced<T>(steps: Steps<T>, done: (value: T) => void, budget = SLICE_MS): () => void {
  let stopped = false;
  let channel: MessageChannel | null = null;
  const stop = () => {
    stopped = true;
    channel?.port1.close();
    channel?.port2.close();
  };
  const slice = () => {
    if (stopped) return;
    const until = performance.now() + budget;
    for (;;) {
      const r = steps.next();
      if (r.done) {
        stop();
        done(r.value);
        return;
      }
      if (performance.now() >= until) break;
    }
    if (!channel) {
      channel = new MessageChannel();
      channel.port1.onmessage = slice;
    }
    channel.port2.postMessage(null);
  };
  slice();
  return stop;
}

/** Lets go of what was kept (find closed). */
export function releaseText(): void {
  index = null;
  lastTree = undefined;
  pageTexts.clear();
}
