// Searching a document's text in slices between frames, so that a query on
// a long document never holds the page: what a text hides (its parse) is
// worked out once per text and kept, an edit reparses only around itself,
// and each query is then one pass over the folded text.
import type { Tree } from "@lezer/common";
import { foldCase, hiddenSteps, matchSteps, parseSteps, type Span, type Steps } from "./find-source";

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

/** Lets go of the kept index (find closed). */
export function releaseText(): void {
  index = null;
  lastTree = undefined;
}
