"use client";
// Find and replace. Matches are counted in the document's text as the reader
// sees it (find-source.ts), in slices between frames, so a query never holds
// the page whatever the document's length; only the matches on and around
// the screen are marked, and moving to a match draws the part of the page
// that holds it. Replacing changes exactly the matches counted, in the text.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import type { ParsedDocument } from "@/render/blocks";
import type { FootnoteEntry } from "@/check/rules";
import { docActions, getDocState } from "@/core/store";
import { registerCommandHandler } from "@/core/commands";
import { Button } from "@/ui";
import { Icon } from "@/ui/icons";
import { closeFind, findState, openFind } from "./find-state";
import { blocksNearView, openAround, placeScope, scopeMatches } from "./find-page";
import { placesOf } from "./find-places";
import { replaceAt } from "./find-source";
import { prepareText, releaseText, runSliced, searchSteps } from "./find-text";
import { pageBlockAtLine } from "./page-blocks";

/** Draws the block starting at `line` if it is not on the page, then hands it over. */
export type RevealBlock = (line: number, then: (el: HTMLElement, far: boolean) => void) => void;

export interface FindDockProps {
  page: RefObject<HTMLElement | null>;
  scroller: RefObject<HTMLElement | null>;
  parsed: ParsedDocument;
  footnotes?: readonly FootnoteEntry[];
  reveal?: RevealBlock;
  /** Changes whenever the page draws other blocks than before. */
  drawn?: unknown;
}

/** At most this many matches are marked at once. */
export const MARK_CAP = 400;

/** "2 of 5", "No matches", "Counting…" while the count is not known, or nothing while the query is empty. */
export function countText(query: string, index: number, total: number | null): string {
  if (!query) return "";
  if (total === null) return "Counting…";
  return total ? `${index + 1} of ${total}` : "No matches";
}

type Highlights = { set(name: string, value: unknown): void; delete(name: string): void };
function registry(): Highlights | null {
  const css = (globalThis as { CSS?: { highlights?: Highlights } }).CSS;
  const Ctor = (globalThis as { Highlight?: unknown }).Highlight;
  return css?.highlights && typeof Ctor === "function" ? css.highlights : null;
}

function clearHighlights(): void {
  const reg = registry();
  reg?.delete("tq-find");
  reg?.delete("tq-find-current");
}

function setHighlights(all: Range[], current: Range | null): void {
  const reg = registry();
  if (!reg) return;
  const H = (globalThis as unknown as { Highlight: new (...r: Range[]) => unknown }).Highlight;
  // Removed before set, so the old marks are painted over wherever they were.
  clearHighlights();
  if (all.length === 0 && !current) return;
  reg.set("tq-find", new H(...all));
  reg.set("tq-find-current", current ? new H(current) : new H());
}

interface Counted {
  source: string;
  query: string;
  offsets: number[];
}

/** Brings `range` into view when it lies near or past the view's edges; from afar, again as the page settles. */
function bringIntoView(scroller: HTMLElement, range: Range, far: boolean): void {
  const place = (behavior: ScrollBehavior) => {
    const box = scroller.getBoundingClientRect();
    const r = range.getBoundingClientRect();
    if (r.top < box.top + 60 || r.bottom > box.bottom - 40) scroller.scrollBy({ top: r.top - box.top - box.height / 3, behavior });
  };
  if (!far) return place("smooth");
  place("auto");
  let frames = 3;
  const again = () => {
    if (!range.startContainer.isConnected) return;
    place("auto");
    if (--frames > 0) requestAnimationFrame(again);
  };
  requestAnimationFrame(again);
}

export default function FindDock({ page, scroller, parsed, footnotes = [], reveal, drawn }: FindDockProps) {
  const state = useSyncExternalStore(findState.subscribe, findState.get, findState.get);
  const [query, setQuery] = useState("");
  const [replacement, setReplacement] = useState("");
  const [index, setIndex] = useState(0);
  const [counted, setCounted] = useState<Counted | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const current = useRef<Range | null>(null);

  // Focus the field (text selected) whenever the dock is opened again.
  useLayoutEffect(() => {
    if (!state.open) return;
    field.current?.focus();
    field.current?.select();
  }, [state.open, state.nonce]);

  // What the text hides is worked out as soon as the dock opens, before the first key.
  useEffect(() => {
    if (!state.open) return;
    const stop = prepareText(getDocState().source);
    return () => {
      stop();
      releaseText();
    };
  }, [state.open]);

  // Count in slices after the query or the text changes; a newer count stops the older.
  useEffect(() => {
    if (!state.open || !query) {
      setCounted(null);
      return;
    }
    // A count of another query is not shown meanwhile.
    setCounted((was) => (was && was.query === query ? was : null));
    const source = getDocState().source;
    return runSliced(searchSteps(source, query), (offsets) => {
      setCounted({ source, query, offsets });
      setIndex((i) => (offsets.length ? Math.min(i, offsets.length - 1) : 0));
    });
  }, [state.open, query, parsed]);

  const places = useMemo(
    () => (counted ? placesOf(counted.source, parsed.blocks, footnotes) : null),
    [counted?.source, parsed, footnotes], // eslint-disable-line react-hooks/exhaustive-deps
  );
  const matches = counted && counted.query === query ? counted.offsets : null;
  const total = matches ? matches.length : null;

  // Marks the matches on and around the screen, and the current one.
  const mark = useCallback(() => {
    const article = page.current;
    const view = scroller.current;
    if (!counted || !places || !article || !view || counted.offsets.length === 0) {
      clearHighlights();
      return;
    }
    const all: Range[] = [];
    const take = (scope: Element | null, range: [number, number] | null) => {
      if (!scope || !range) return;
      const { count } = places.rankIn(counted.offsets, range[0], range[1], range[0]);
      all.push(...scopeMatches(scope, counted.query, Math.min(count, MARK_CAP - all.length)));
    };
    for (const el of blocksNearView(article, view, view.clientHeight)) {
      if (all.length >= MARK_CAP) break;
      if (el.getAttribute("data-kind") === "footnotes") {
        el.querySelectorAll("li.footnote-item").forEach((li, k) => take(li, places.noteRange(k)));
      } else take(el, places.blockRange(Number(el.getAttribute("data-line"))));
    }
    const now = current.current?.startContainer.isConnected ? current.current : null;
    setHighlights(all, now);
  }, [counted, places, page, scroller]);

  // Again whenever the page draws other blocks, and as it scrolls.
  useEffect(() => {
    const frame = requestAnimationFrame(mark);
    return () => cancelAnimationFrame(frame);
  }, [mark, drawn, index]);
  useEffect(() => {
    const view = scroller.current;
    if (!view || !counted) return;
    let frame = 0;
    const onScroll = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(mark);
    };
    view.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      view.removeEventListener("scroll", onScroll);
      cancelAnimationFrame(frame);
    };
  }, [mark, scroller, counted]);
  useEffect(() => clearHighlights, []);

  // The current match: its block is drawn (alone, if it was far), and it is brought into view.
  const asked = useRef(0);
  const shownAt = useRef<{ query: string; offset: number } | null>(null);
  useEffect(() => {
    current.current = null;
    if (!counted || !places || counted.offsets.length === 0) return;
    const offset = counted.offsets[Math.min(index, counted.offsets.length - 1)];
    // Counted again over the same text (the page still settling): the view stays where the reader left it.
    const moved = shownAt.current?.query !== counted.query || shownAt.current.offset !== offset;
    shownAt.current = { query: counted.query, offset };
    const at = places.place(offset);
    if (!at) return;
    const { rank } = places.rankIn(counted.offsets, at.from, at.to, offset);
    const ask = ++asked.current;
    const show = (el: HTMLElement, far: boolean) => {
      if (ask !== asked.current) return;
      const scope = placeScope(el, at.footnote);
      const ranges = scope ? scopeMatches(scope, counted.query, rank + 1) : [];
      const range = ranges[Math.min(rank, ranges.length - 1)];
      if (!range) return;
      openAround(range.startContainer);
      current.current = range;
      mark();
      if (scroller.current && (moved || far)) bringIntoView(scroller.current, range, far);
    };
    if (reveal) reveal(at.line, show);
    else {
      const el = page.current ? pageBlockAtLine(page.current, at.line) : null;
      if (el) show(el, false);
    }
  }, [counted, places, index, reveal, page, scroller, mark]);

  const step = useCallback(
    (by: number) => {
      const n = matches?.length ?? 0;
      if (n) setIndex((i) => (i + by + n) % n);
    },
    [matches],
  );

  /** Replaces the current match, or all of them, with the replacement field's text. */
  const replace = useCallback(
    (all: boolean) => {
      if (!counted || counted.query !== query || counted.offsets.length === 0) return;
      const source = getDocState().source;
      // Counted on another text: the new count is on its way.
      if (source !== counted.source) return;
      const offsets = all ? counted.offsets : [counted.offsets[Math.min(index, counted.offsets.length - 1)]];
      docActions.edit(replaceAt(source, offsets, counted.query.length, replacement));
    },
    [counted, query, index, replacement],
  );

  // The menu's Find Next, Find Previous and Replace and Find Next reach the dock.
  const live = useRef({ open: state.open, step, replace });
  live.current = { open: state.open, step, replace };
  useEffect(() => {
    const stops = [
      registerCommandHandler("find-next", () => (live.current.open ? (live.current.step(1), true) : (openFind(), true))),
      registerCommandHandler("find-previous", () =>
        live.current.open ? (live.current.step(-1), true) : (openFind(), true),
      ),
      registerCommandHandler("replace-next", () => {
        if (!live.current.open || !findState.get().replace) openFind(true);
        else live.current.replace(false);
        return true;
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  if (!state.open) return null;
  const none = !total;
  const close = () => {
    closeFind();
    setCounted(null);
  };
  return (
    <div className="tq-find-dock">
      <div
        className="tq-find"
        role="search"
        onKeyDown={(e) => {
          if (e.key === "Escape") {
            e.preventDefault();
            close();
          }
        }}
      >
        <div className="tq-find-row">
          <Icon name="search" aria-hidden="true" />
          <input
            ref={field}
            placeholder="Find"
            aria-label="Find in document"
            spellCheck={false}
            value={query}
            onChange={(e) => {
              // The marks of the query as it read go with the key, not when the new count is in.
              clearHighlights();
              current.current = null;
              setQuery(e.target.value);
              setIndex(0);
            }}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              e.preventDefault();
              step(e.shiftKey ? -1 : 1);
            }}
          />
          <span className="tq-find-count">{countText(query, index, total)}</span>
          <Button variant="ghost" className="tq-btn-icon" aria-label="Previous match" title="Previous (⇧↩)" disabled={none} onClick={() => step(-1)}>
            <Icon name="arrow-up" aria-hidden="true" />
          </Button>
          <Button variant="ghost" className="tq-btn-icon" aria-label="Next match" title="Next (↩)" disabled={none} onClick={() => step(1)}>
            <Icon name="arrow-down" aria-hidden="true" />
          </Button>
          <Button variant="ghost" aria-pressed={state.replace} onClick={() => openFind(!state.replace)}>
            Replace
          </Button>
          <Button variant="ghost" className="tq-btn-icon" aria-label="Close" title="Close (Esc)" onClick={close}>
            <Icon name="x" aria-hidden="true" />
          </Button>
        </div>
        {state.replace && (
          <div className="tq-find-row">
            <span className="tq-find-blank" aria-hidden="true" />
            <input
              placeholder="Replace with"
              aria-label="Replace with"
              spellCheck={false}
              value={replacement}
              onChange={(e) => setReplacement(e.target.value)}
              onKeyDown={(e) => {
                if (e.key !== "Enter") return;
                e.preventDefault();
                replace(false);
              }}
            />
            <Button variant="ghost" disabled={none} onClick={() => replace(false)}>
              Replace
            </Button>
            <Button variant="ghost" disabled={none} onClick={() => replace(true)}>
              All
            </Button>
          </div>
        )}
      </div>
    </div>
  );
}
