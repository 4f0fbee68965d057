"use client";

import { createElement, useRef, type ReactNode } from "react";
import type { Block } from "@/render/blocks";
import { pendingEm } from "@/render/progressive";
import { chunkStarts, chunkStartsAfter } from "./block-chunks";
import type { ChunkParking, ParkedChunk, ParkedRun } from "./use-chunk-parking";

/** The page's children for the blocks `from`..`to` (exclusive). */
export interface DrawnRange {
  /** Null for a block still waiting for its HTML (see `pending`). */
  children: (ReactNode | null)[];
  /** The block index each child stands for. */
  owners: number[];
  /** Whether one of the children is the open editor. */
  open: boolean;
}

export interface ChunkLayout {
  /** Indices at which chunks start; empty for a page short enough to go without. */
  starts: readonly number[];
  /** The first block's key of each chunk. */
  keys: readonly string[];
}

interface ChunkElement {
  items: readonly (ReactNode | null)[];
  open: boolean;
  /** First line of the chunk, which it carries for searches by line. */
  from: number;
  element: ReactNode;
}

export interface ChunkedPage {
  layout: (blocks: readonly Block[]) => ChunkLayout;
  page: (
    blocks: readonly Block[],
    draw: (from: number, to: number) => DrawnRange,
    /** The chunk that holds the open editor, or -1. */
    openChunk: number,
    parking: ChunkParking,
    /** The placeholder element of a waiting block, for a chunk that shows others. */
    pending: (owner: number) => ReactNode,
  ) => ReactNode[];
}

/** A chunk's rough height in em while nothing of it has been drawn. */
function estimateEm(blocks: readonly Block[], from: number, to: number): number {
  let em = 0;
  for (let i = from; i < to; i++) if (blocks[i].kind !== "definitions") em += pendingEm(blocks[i]);
  return em;
}


/**
 * Groups the canvas's children into chunks on long pages. A chunk whose
 * children are the very same elements as last time is the same element
 * again, so React passes over all of it; the chunk holding the open editor
 * is drawn whole, since the editor's bars reach outside its block. Chunks
 * far from the view are parked (see use-chunk-parking.ts): one empty box,
 * and their blocks are not even looked at.
 */
export function useBlockChunks(): ChunkedPage {
  const known = useRef(new Map<string, ChunkElement>());
  const parkedKnown = useRef(new Map<string, ParkedChunk>());
  const runsBefore = useRef(new Map<string, ParkedRun>());

  // The cuts of the block list last grouped: while a long draft is drawn
  // the canvas renders the same list many times.
  const lastCuts = useRef<{ blocks: readonly Block[]; layout: ChunkLayout } | null>(null);

  const layout = (blocks: readonly Block[]): ChunkLayout => {
    const last = lastCuts.current;
    if (last?.blocks === blocks) return last.layout;
    // After an edit only the cuts near it are worked out again.
    const starts = last ? chunkStartsAfter(last.blocks, last.layout.starts, blocks) : chunkStarts(blocks);
    const result = { starts, keys: starts.map((i) => blocks[i].key) };
    lastCuts.current = { blocks, layout: result };
    return result;
  };

  const page: ChunkedPage["page"] = (blocks, draw, openChunk, parking, pending) => {
    const { starts, keys } = layout(blocks);
    if (starts.length === 0) {
      known.current.clear();
      parkedKnown.current.clear();
      runsBefore.current.clear();
      const { children, owners } = draw(0, blocks.length);
      return children.map((child, j) => child ?? pending(owners[j]));
    }
    parking.track(keys);
    const before = known.current;
    // Kept across renders and updated in place: most chunks stay parked as they were.
    const parkedBefore = parkedKnown.current;
    if (parkedBefore.size > starts.length * 4) parkedBefore.clear();
    const now = new Map<string, ChunkElement>();
    const runs: ParkedRun[] = [];
    const out: ReactNode[] = [];
    // Parked chunks next to each other stand on the page as one box: the page
    // then has a handful of children whatever the length of the document.
    let run: ParkedChunk[] = [];
    const flushRun = () => {
      if (run.length === 0) return;
      const first = run[0];
      let px = 0;
      let em = 0;
      let heading: number | undefined;
      for (const c of run) {
        if (c.height === undefined) em += c.em;
        else px += c.height;
        if (c.heading !== undefined) heading = c.heading;
      }
      const key = `run:${first.key}`;
      const height = em === 0 ? `${px}px` : px === 0 ? `${em.toFixed(1)}em` : `calc(${px}px + ${em.toFixed(1)}em)`;
      const sign = `${first.from}|${run.length}|${height}|${heading}`;
      const was = runsBefore.current.get(key);
      const element =
        was && was.sign === sign
          ? was.element
          : createElement("div", {
              key,
              className: "tq-chunk",
              "data-parked": "",
              "data-key": key,
              "data-from": first.from,
              // The last heading in it, for the section the reader is in.
              "data-heading": heading,
              style: { height },
            });
      runs.push({ key, sign, element, chunks: run });
      out.push(element);
      run = [];
    };
    for (let chunk = 0; chunk < starts.length; chunk++) {
      const first = starts[chunk];
      const end = chunk + 1 < starts.length ? starts[chunk + 1] : blocks.length;
      const key = keys[chunk];
      const from = blocks[first].start;
      if (chunk !== openChunk && !parking.shown(chunk, key)) {
        const height = parking.height(key);
        const last = blocks[end - 1].key;
        let parked = parkedBefore.get(key);
        if (!parked || parked.from !== from || parked.last !== last || parked.size !== end - first) {
          let heading: number | undefined;
          for (let i = first; i < end; i++) if (blocks[i].kind === "heading") heading = blocks[i].start;
          parked = { key, from, last, size: end - first, heading, em: estimateEm(blocks, first, end), height };
        } else if (parked.height !== height) parked = { ...parked, height };
        if (parkedBefore.get(key) !== parked) parkedBefore.set(key, parked);
        run.push(parked);
        continue;
      }
      flushRun();
      const { children, owners, open } = draw(first, end);
      if (children.length === 0) continue;
      const was = before.get(key);
      let element: ReactNode;
      let items: readonly (ReactNode | null)[] = children;
      if (was && was.open === open && was.from === from && was.items.length === children.length && was.items.every((x, i) => x === children[i])) {
        element = was.element;
        items = was.items;
      } else {
        const size = `${estimateEm(blocks, first, end).toFixed(1)}em`;
        // Nothing ready yet: one box of the chunk's rough height instead of a
        // placeholder per block (a 10 MB draft has a hundred thousand).
        const waiting = children.every((x) => x === null);
        element = createElement(
          "div",
          {
            key,
            className: "tq-chunk",
            "data-open": open ? "" : undefined,
            "data-pending": waiting ? "" : undefined,
            "data-key": key,
            "data-from": from,
            style: waiting ? { minHeight: size, containIntrinsicSize: `auto ${size}` } : { containIntrinsicSize: `auto ${size}` },
          },
          waiting ? undefined : children.map((x, i) => x ?? pending(owners[i])),
        );
      }
      now.set(key, { items, open, from, element });
      out.push(element);
    }
    flushRun();
    known.current = now;
    runsBefore.current = new Map(runs.map((r) => [r.key, r]));
    parking.runs(runsBefore.current);
    return out;
  };

  return { layout, page };
}
