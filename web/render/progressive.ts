// Progressive rendering of a long document. Sanitising and mounting every
// block of a 5,000-block draft before the first paint takes seconds, so the
// blocks the reader sees come first (synchronously) and the rest follow in
// short slices between frames. The final result is the same HTML per block;
// only the moment it appears differs. Blocks already in the render cache cost
// a lookup, so after an edit nearly everything is ready in the first slice.
import type { Block } from "./blocks";

export type RenderBlock = ((block: Block) => string) & {
  /** The block's HTML when it is ready without work (cached), else undefined. */
  peek?: (block: Block) => string | undefined;
  /** Several blocks' HTML at once, each as the function itself answers it (cheaper per block). */
  many?: (blocks: readonly Block[]) => string[];
};

export type ProgressiveOptions = {
  /** The block to show first (e.g. where the document was last read); 0 by default. */
  start?: number;
  /** Source lines that fill the first screen with room to spare. */
  firstScreenLines?: number;
  /** Work per slice before yielding to the browser, in ms. */
  sliceMs?: number;
  /** The first slice waits until the next frame has been painted. */
  afterPaint?: boolean;
};

export type IdleScheduler = {
  /** Runs `work` soon as a task of its own, telling it how many ms it may use beyond one slice. */
  request(work: (budgetMs: number) => void): unknown;
  cancel(handle: unknown): void;
  now(): number;
  /** As `request`, once the next frame has been painted. */
  afterPaint?(work: (budgetMs: number) => void): unknown;
};

const DEFAULT_FIRST_LINES = 120;
const DEFAULT_SLICE_MS = 12;
/** Time one batch of blocks rendered together should take, so a slice still ends near its budget. */
const BATCH_MS = 6;
const MAX_BATCH = 64;
/** Blocks taken from the cache between two readings of the clock. */
const HITS_PER_LOOK = 16;

// Slices run back to back as separate tasks (a message channel: no timer
// clamping), so the browser paints and handles input between them. Idle
// callbacks were tried first: on a busy machine they starve, and the rest of
// a long document trickled in at a fraction of the speed.
// While held, the jobs whose turn comes wait, in order, for the release.
let held = false;
const waiting: (() => void)[] = [];

/**
 * Holds the background rendering of documents (a screen covers them, and
 * wants the page to itself) or lets it go on where it stopped.
 */
export function holdBackgroundRendering(hold: boolean): void {
  held = hold;
  if (hold) return;
  // Each goes back to the front of its queue: the last first, so they keep their order.
  for (const resume of waiting.splice(0).reverse()) resume();
}

function messageChannelRunner(): ((work: () => void) => { cancelled: boolean }) | null {
  if (typeof MessageChannel === "undefined") return null;
  const channel = new MessageChannel();
  const queue: { work: () => void; cancelled: boolean }[] = [];
  channel.port1.onmessage = () => {
    const job = queue.shift();
    if (!job || job.cancelled) return;
    if (!held) return job.work();
    waiting.push(() => {
      queue.unshift(job);
      channel.port2.postMessage(null);
    });
  };
  return (work) => {
    const job = { work, cancelled: false };
    queue.push(job);
    channel.port2.postMessage(null);
    return job;
  };
}

let runner: ReturnType<typeof messageChannelRunner> | undefined;

interface PaintWait {
  frame: number | null;
  inner: unknown;
}

export const browserScheduler: IdleScheduler = {
  request(work) {
    if (runner === undefined) runner = messageChannelRunner();
    if (runner) return runner(() => work(0));
    return { timer: setTimeout(() => work(0), 0) };
  },
  cancel(handle) {
    const h = handle as { cancelled?: boolean; timer?: ReturnType<typeof setTimeout>; paint?: PaintWait };
    if (h.paint) {
      if (h.paint.frame !== null) cancelAnimationFrame(h.paint.frame);
      if (h.paint.inner) browserScheduler.cancel(h.paint.inner);
    } else if (h.timer !== undefined) clearTimeout(h.timer);
    else h.cancelled = true;
  },
  now: () => (typeof performance !== "undefined" ? performance.now() : Date.now()),
  // A task posted from an animation frame runs after that frame is painted.
  afterPaint(work) {
    if (typeof requestAnimationFrame === "undefined") return browserScheduler.request(work);
    const paint: PaintWait = { frame: null, inner: null };
    paint.frame = requestAnimationFrame(() => {
      paint.frame = null;
      paint.inner = browserScheduler.request(work);
    });
    return { paint };
  },
};

/**
 * One document's rendering in progress. `html(i)` is the block's sanitised
 * HTML once ready, else null; `ensure(i)` makes a block ready now (jumps,
 * focus, find); listeners hear each finished slice.
 */
export class ProgressiveRender {
  private readonly out: (string | null)[];
  /** The block rendered first; the order runs from it to the end, then from the top. */
  private readonly first: number;
  private cursor = 0;
  private handle: unknown = null;
  private readonly listeners = new Set<() => void>();
  private fresh: number[] = [];
  private disposed = false;
  readyCount = 0;
  /** Background slices finished so far. */
  slices = 0;
  /** Milliseconds a block took in the last batch, which sizes the next. */
  private perBlockMs = BATCH_MS;

  constructor(
    private readonly blocks: readonly Block[],
    private readonly render: RenderBlock,
    private readonly opts: ProgressiveOptions = {},
    private readonly scheduler: IdleScheduler = browserScheduler,
  ) {
    // Blocks already rendered (after an edit, all but the edited ones) are
    // taken from the render's cache when first asked for: an edit of a long
    // document must not look up every block before it is shown.
    this.out = new Array<string | null>(blocks.length).fill(null);
    this.first = Math.min(Math.max(0, opts.start ?? 0), Math.max(0, blocks.length - 1));
    this.firstScreen(this.first);
    this.schedule();
  }

  get done(): boolean {
    return this.readyCount === this.blocks.length;
  }

  html(index: number): string | null {
    return this.out[index] ?? this.cached(index);
  }

  /** Renders block `index` (and nothing else) at once when it is not ready yet. */
  ensure(index: number): string | null {
    if (index < 0 || index >= this.blocks.length) return null;
    if (this.out[index] === null && this.cached(index) === null) this.renderOne(index);
    return this.out[index];
  }

  /** Renders everything left now (exports, printing, find across the document). */
  finish(): void {
    while (this.cursor < this.blocks.length) this.step();
    this.cancel();
  }

  /** Indices of the blocks rendered (not taken from the cache) since the last call, so a view updates only those. */
  takeReady(): number[] {
    const out = this.fresh;
    this.fresh = [];
    return out;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  dispose(): void {
    this.disposed = true;
    this.cancel();
    this.listeners.clear();
  }

  private firstScreen(start: number): void {
    const want = this.opts.firstScreenLines ?? DEFAULT_FIRST_LINES;
    const first = this.blocks[start];
    if (!first) return;
    const top = first.start;
    // Only the screen: the rest, cache hits included, is taken between frames.
    while (this.cursor < this.blocks.length) {
      const i = this.at(this.cursor);
      if (i < start || this.blocks[i].start - top >= want) break;
      this.step();
    }
  }

  /** The block at place `k` of the order: from the first block down, then the blocks above it. */
  private at(k: number): number {
    const i = this.first + k;
    return i < this.blocks.length ? i : i - this.blocks.length;
  }

  /** The block's HTML from the render's cache, taken over when there. */
  private cached(i: number): string | null {
    if (i < 0 || i >= this.blocks.length) return null;
    const html = this.render.peek?.(this.blocks[i]);
    if (html === undefined) return null;
    this.out[i] = html;
    this.readyCount++;
    return html;
  }

  /** Takes the next block of the order; true when it had to be rendered. */
  private step(): boolean {
    const i = this.at(this.cursor++);
    if (this.out[i] !== null || this.cached(i) !== null) return false;
    this.renderOne(i);
    return true;
  }

  /**
   * Takes blocks of the order until `limit` need rendering (or a few dozen
   * came from the cache) and renders those together; answers how many.
   */
  private stepMany(limit: number): number {
    const todo: number[] = [];
    let hits = 0;
    while (this.cursor < this.blocks.length && todo.length < limit && hits < HITS_PER_LOOK * 4) {
      const i = this.at(this.cursor++);
      if (this.out[i] !== null || this.cached(i) !== null) hits++;
      else todo.push(i);
    }
    if (todo.length === 0) return 0;
    const html = this.render.many!(todo.map((i) => this.blocks[i]));
    todo.forEach((i, k) => {
      this.out[i] = html[k];
      this.readyCount++;
      this.fresh.push(i);
    });
    return todo.length;
  }

  private renderOne(i: number): void {
    this.out[i] = this.render(this.blocks[i]);
    this.readyCount++;
    this.fresh.push(i);
  }

  private schedule(): void {
    if (this.disposed || this.cursor >= this.blocks.length || this.handle !== null) return;
    const wait = this.opts.afterPaint && this.cursor === 0 && this.scheduler.afterPaint;
    this.handle = (wait ? this.scheduler.afterPaint!.bind(this.scheduler) : this.scheduler.request.bind(this.scheduler))((budget) => {
      this.handle = null;
      if (this.disposed) return;
      const t0 = this.scheduler.now();
      // At least one slice; more when the scheduler knows the browser is idle.
      const slice = Math.max(this.opts.sliceMs ?? DEFAULT_SLICE_MS, budget - 1);
      if (this.render.many) {
        // Blocks rendered together, as many as fit a few milliseconds by the
        // last batch's pace, the clock read after each batch.
        for (;;) {
          const b0 = this.scheduler.now();
          const limit = Math.max(1, Math.min(MAX_BATCH, Math.floor(BATCH_MS / Math.max(this.perBlockMs, 0.01))));
          const rendered = this.stepMany(limit);
          const now = this.scheduler.now();
          if (rendered > 0) this.perBlockMs = (now - b0) / rendered;
          if (this.cursor >= this.blocks.length || now - t0 >= slice) break;
        }
      } else {
        // Cache hits are cheap, so the clock is read only every few of them;
        // a block rendered anew can take milliseconds on a busy machine, so
        // the clock is read after each one.
        let hits = 0;
        for (;;) {
          const rendered = this.step();
          if (this.cursor >= this.blocks.length) break;
          if ((rendered || ++hits % HITS_PER_LOOK === 0) && this.scheduler.now() - t0 >= slice) break;
        }
      }
      this.slices++;
      for (const l of [...this.listeners]) l();
      this.schedule();
    });
  }

  private cancel(): void {
    if (this.handle !== null) this.scheduler.cancel(this.handle);
    this.handle = null;
  }
}

/** A rough height for a block not rendered yet, so the scroll bar hardly moves when it arrives. */
export function pendingHeight(block: Pick<Block, "start" | "end" | "kind">): string {
  return `${pendingEm(block).toFixed(2)}em`;
}

/** The same rough height as a number of em, for summing over many blocks. */
export function pendingEm(block: Pick<Block, "start" | "end" | "kind">): number {
  return block.kind === "heading" ? 2.4 : Math.max(1, block.end - block.start) * 1.65 + 1.15;
}
