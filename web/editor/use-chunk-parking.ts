"use client";

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";

// Chunks far from the view are "parked": their blocks are not in the DOM, and
// parked chunks next to each other stand on the page as one empty box of
// their last measured (else estimated) heights. A long page then holds the
// blocks of a few chunks and a handful of boxes, not the whole document,
// so the browser's style, layout and garbage-collection work per edit no
// longer grows with the document, and a render of the canvas passes over a
// parked chunk without looking at its blocks.

/** A chunk comes back when it is this close to the view (in viewport heights)… */
const SHOW_MARGIN = "100% 0px";
/** …and is parked once it is further than this. */
const PARK_MARGIN = "300% 0px";
/** Chunks drawn before anything has been measured: the top of the document. */
const FIRST_SHOWN = 4;

/** A parked chunk as last seen: what its stand-in is made from. */
export interface ParkedChunk {
  key: string;
  from: number;
  /** Key of its last block and its number of blocks: with the first line, enough to tell it is the same. */
  last: string;
  size: number;
  /** Line of its last heading. */
  heading: number | undefined;
  /** Its rough height in em while never measured. */
  em: number;
  /** Its height when last drawn, in px. */
  height: number | undefined;
}

/** Parked chunks standing on the page as one box. */
export interface ParkedRun {
  key: string;
  sign: string;
  element: ReactNode;
  chunks: readonly ParkedChunk[];
}

export interface ChunkParking {
  /** Is chunk `index` (with first-block key `key`) drawn with its blocks? */
  shown: (index: number, key: string) => boolean;
  /** The height a parked chunk last had on the page, if it was ever drawn. */
  height: (key: string) => number | undefined;
  /** Draws the chunk with first-block key `key` until the view has reached it. */
  pin: (key: string) => void;
  /** The chunks' keys in page order, as of this render. */
  track: (keys: readonly string[]) => void;
  /** The runs of parked chunks standing on the page as one box each, by key, as of this render. */
  runs: (runs: ReadonlyMap<string, ParkedRun>) => void;
  /** Called after each render: watches the chunk elements now on the page. */
  observe: () => void;
}

interface Seen {
  /** Keys of chunks near the view. */
  near: Set<string>;
  /** Index range of the chunks near the view, for chunks not measured yet (new keys after an edit). */
  lo: number;
  hi: number;
}

/** Chunks kept drawn whatever the view: those with index `from`..`to`. */
export interface ChunkHold {
  from: number;
  to: number;
}

/**
 * Keeps track of which chunks of `article` are near the view of `scroller`.
 * `hold` keeps a range of chunks drawn (those a selection spans, so copying
 * takes all of its text); while `freeze` is set
 * nothing is parked (a selection lives in the chunks it was made in).
 */
export function useChunkParking(
  scroller: RefObject<HTMLElement | null>,
  article: RefObject<HTMLElement | null>,
  hold: ChunkHold | null,
  freeze: boolean,
): ChunkParking {
  const [seen, setSeen] = useState<Seen>(() => ({ near: new Set(), lo: 0, hi: FIRST_SHOWN - 1 }));
  const heights = useRef(new Map<string, number>());
  const pinned = useRef<string | null>(null);
  const [, setPinTick] = useState(0);
  const observers = useRef<{ show: IntersectionObserver; park: IntersectionObserver; watched: Set<Element> } | null>(null);
  const freezeRef = useRef(freeze);
  freezeRef.current = freeze || hold !== null;

  const order = useRef<{ keys: readonly string[]; index: Map<string, number> }>({ keys: [], index: new Map() });
  const runMap = useRef<ReadonlyMap<string, ParkedRun>>(new Map());
  const runs = useCallback((byKey: ReadonlyMap<string, ParkedRun>) => {
    runMap.current = byKey;
  }, []);
  const track = useCallback((keys: readonly string[]) => {
    if (order.current.keys === keys) return;
    order.current = { keys, index: new Map(keys.map((k, i) => [k, i])) };
  }, []);

  useEffect(() => {
    const root = scroller.current;
    if (!root || typeof IntersectionObserver === "undefined") return;
    const update = (entries: IntersectionObserverEntry[], showing: boolean) => {
      for (const entry of entries) {
        const el = entry.target;
        const key = el.getAttribute("data-key");
        if (key === null) continue;
        if (!el.hasAttribute("data-parked") && !el.hasAttribute("data-pending")) heights.current.set(key, entry.boundingClientRect.height);
        // Reached by the view, a pinned chunk stays by being near.
        if (showing && entry.isIntersecting && pinned.current === key) pinned.current = null;
      }
      setSeen((was) => {
        let near: Set<string> | null = null;
        for (const entry of entries) {
          const el = entry.target;
          const key = el.getAttribute("data-key");
          if (key === null) continue;
          const run = runMap.current.get(key);
          if (run) {
            // A box of parked chunks reached: the chunks of it within reach come back.
            if (!showing || !entry.isIntersecting || !entry.rootBounds) continue;
            const em = parseFloat(getComputedStyle(el).fontSize) || 16;
            let top = entry.boundingClientRect.top;
            for (const c of run.chunks) {
              const bottom = top + (c.height ?? c.em * em);
              if (bottom > entry.rootBounds.top && top < entry.rootBounds.bottom && !was.near.has(c.key)) (near ??= new Set(was.near)).add(c.key);
              top = bottom;
            }
            continue;
          }
          const isNear = was.near.has(key);
          if (showing && entry.isIntersecting && !isNear) (near ??= new Set(was.near)).add(key);
          if (!showing && !entry.isIntersecting && isNear && !freezeRef.current) (near ??= new Set(was.near)).delete(key);
        }
        if (!near) return was;
        let lo = Infinity;
        let hi = -Infinity;
        for (const key of near) {
          const i = order.current.index.get(key);
          if (i === undefined) continue;
          if (i < lo) lo = i;
          if (i > hi) hi = i;
        }
        return lo <= hi ? { near, lo, hi } : { near, lo: was.lo, hi: was.hi };
      });
    };
    const show = new IntersectionObserver((entries) => update(entries, true), { root, rootMargin: SHOW_MARGIN });
    const park = new IntersectionObserver((entries) => update(entries, false), { root, rootMargin: PARK_MARGIN });
    observers.current = { show, park, watched: new Set() };
    return () => {
      show.disconnect();
      park.disconnect();
      observers.current = null;
    };
  }, [scroller]);

  const observe = useCallback(() => {
    const o = observers.current;
    const page = article.current;
    if (!o || !page) return;
    const now = new Set<Element>();
    for (let c = page.firstElementChild; c; c = c.nextElementSibling) {
      if (!c.classList.contains("tq-chunk")) continue;
      now.add(c);
      if (!o.watched.has(c)) {
        o.show.observe(c);
        // A box of parked chunks is never parked itself.
        if (!c.hasAttribute("data-parked")) o.park.observe(c);
      }
    }
    for (const c of o.watched) {
      if (now.has(c)) continue;
      o.show.unobserve(c);
      o.park.unobserve(c);
    }
    o.watched = now;
  }, [article]);

  // When a hold or freeze ends, what is near is measured again: the page
  // may have been scrolled far meanwhile.
  const holding = freeze || hold !== null;
  useLayoutEffect(() => {
    if (holding) return;
    const o = observers.current;
    if (!o) return;
    for (const c of o.watched) {
      if (c.hasAttribute("data-parked")) continue;
      o.park.unobserve(c);
      o.park.observe(c);
    }
  }, [holding]);

  const shown = useCallback(
    (index: number, key: string) =>
      (hold !== null && index >= hold.from && index <= hold.to) ||
      pinned.current === key || seen.near.has(key) || (!heights.current.has(key) && index >= seen.lo - 1 && index <= seen.hi + 1),
    [hold, seen],
  );

  const pin = useCallback((key: string) => {
    if (pinned.current === key) return;
    pinned.current = key;
    setPinTick((n) => n + 1);
  }, []);

  const height = useCallback((key: string) => heights.current.get(key), []);
  return { shown, height, pin, track, runs, observe };
}
