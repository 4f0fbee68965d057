"use client";

import { createElement, useRef, type ReactNode } from "react";
import type { Block } from "@/render/blocks";
import { pendingEm } from "@/render/progressive";
import { chunkStarts } from "./block-chunks";

interface ChunkElement {
  items: readonly (ReactNode | null)[];
  open: boolean;
  /** First line of the chunk, which it carries for searches by line. */
  from: number;
  element: ReactNode;
}

export type ChunkPage = (
  blocks: readonly Block[],
  /** Null for a block still waiting for its HTML (see `pending`). */
  children: readonly (ReactNode | null)[],
  /** The block index each child stands for. */
  owners: readonly number[],
  /** The child that is the open editor, or -1. */
  editorAt: number,
  /** The placeholder element of a waiting block, for a chunk that shows others. */
  pending: (owner: number) => ReactNode,
) => ReactNode[];

/**
 * Groups the canvas's children into chunks on long pages. A chunk whose
 * children are the very same elements as last time is the same element
 * again, so React passes over all of it; the chunk holding the open editor
 * is drawn whole, since the editor's bars reach outside its block.
 */
export function useBlockChunks(): ChunkPage {
  const known = useRef(new Map<string, ChunkElement>());

  // The cuts of the block list last grouped: while a long draft is drawn
  // the canvas renders the same list many times.
  const lastCuts = useRef<{ blocks: readonly Block[]; starts: number[] } | null>(null);

  return (blocks, children, owners, editorAt, pending) => {
    let starts: number[];
    if (lastCuts.current?.blocks === blocks) starts = lastCuts.current.starts;
    else {
      starts = chunkStarts(blocks);
      lastCuts.current = { blocks, starts };
    }
    if (starts.length === 0) {
      known.current.clear();
      return children.map((child, j) => child ?? pending(owners[j]));
    }
    const before = known.current;
    const now = new Map<string, ChunkElement>();
    const out: ReactNode[] = [];
    let chunk = 0;
    let items: (ReactNode | null)[] = [];
    let itemOwners: number[] = [];
    let open = false;
    const flush = () => {
      if (items.length === 0) return;
      const first = starts[chunk];
      const key = blocks[first].key;
      const was = before.get(key);
      let element: ReactNode;
      const from = blocks[first].start;
      if (was && was.open === open && was.from === from && was.items.length === items.length && was.items.every((x, i) => x === items[i])) {
        element = was.element;
        items = was.items as ReactNode[];
      } else {
        const end = chunk + 1 < starts.length ? starts[chunk + 1] : blocks.length;
        let em = 0;
        for (let i = first; i < end; i++) if (blocks[i].kind !== "definitions") em += pendingEm(blocks[i]);
        const size = `${em.toFixed(1)}em`;
        // Nothing ready yet: one box of the chunk's rough height instead of a
        // placeholder per block (a 10 MB draft has a hundred thousand).
        const waiting = items.every((x) => x === null);
        element = createElement(
          "div",
          {
            key,
            className: "tq-chunk",
            "data-open": open ? "" : undefined,
            "data-pending": waiting ? "" : undefined,
            "data-from": from,
            style: waiting ? { minHeight: size, containIntrinsicSize: `auto ${size}` } : { containIntrinsicSize: `auto ${size}` },
          },
          waiting ? undefined : items.map((x, i) => x ?? pending(itemOwners[i])),
        );
      }
      now.set(key, { items, open, from, element });
      out.push(element);
      items = [];
      itemOwners = [];
      open = false;
    };
    for (let j = 0; j < children.length; j++) {
      while (chunk + 1 < starts.length && owners[j] >= starts[chunk + 1]) {
        flush();
        chunk++;
      }
      items.push(children[j]);
      itemOwners.push(owners[j]);
      if (j === editorAt) open = true;
    }
    flush();
    known.current = now;
    return out;
  };
}
