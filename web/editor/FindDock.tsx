"use client";
// Find and replace. Matches are counted in the page's text, block by block
// (find-text.ts), in slices between frames, so a query never holds the page
// whatever the document's length; only the matches on and around the screen
// are marked, and moving to a match draws the part of the page that holds it
// and brings it into view. Replacing maps a match to its occurrence in the
// block's Markdown source.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import type { Block, ParsedDocument } from "@/render/blocks";
import type { RenderBlock } from "@/render/progressive";
import type { FootnoteEntry } from "@/check/rules";
import { docActions, getDocState } from "@/core/store";
import { registerCommandHandler } from "@/core/commands";
import { Button } from "@/ui";
import { Icon } from "@/ui/icons";
import { closeFind, findState, openFind } from "./find-state";
import { blocksNearView, openAround, scopeMatches } from "./find-page";
import { placesOf } from "./find-places";
import { replaceAt } from "./find-source";
import {
  blockAtLine,
  firstMatchOf,
  pageSearchSteps,
  prepareSteps,
  releaseText,
  runSliced,
  searchSteps,
  type BlockHtml,
  type FindBlock,
  type PageMatches,
} from "./find-text";
import { jumpTo } from "./jump-scroll";
import { pageBlockAtLine } from "./page-blocks";

/** Draws the block starting at `line` if it is not on the page, then hands it over. */
export type RevealBlock = (line: number, then: (el: HTMLElement, far: boolean) => void) => void;

export interface FindDockProps {
  page: RefObject<HTMLElement | null>;
  scroller: RefObject<HTMLElement | null>;
  parsed: ParsedDocument;
  /** A block's rendered HTML, as the page draws it. */
  render: RenderBlock;
  footnotes?: readonly FootnoteEntry[];
  reveal?: RevealBlock;
  /** Changes whenever the page draws other blocks than before. */
  drawn?: unknown;
  /** Lines of the block open in an editor (the footnotes block for a note), which find passes over. */
  editing?: { start: number; end: number; note: boolean } | null;
}

/** At most this many matches are marked at once. */
export const MARK_CAP = 400;

/** Where the current match's top comes to rest, as a share of the view's height. */
const MATCH_AT = 1 / 3;

export const CANNOT_REPLACE = "This match cannot be replaced: its block's Markdown does not hold the text as found.";
export const CANNOT_REPLACE_ANY = "No match can be replaced: the Markdown does not hold the text as found.";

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

/** The current match: its block, that block's index among those searched, and its rank there. */
function matchAt(matches: PageMatches, index: number) {
  const i = Math.min(index, matches.at.length - 1);
  const k = matches.at[i];
  return { block: matches.blocks[k], k, rank: i - firstMatchOf(matches, k) };
}

/** Whether the match lies near or past the view's edges. */
function outOfView(scroller: HTMLElement, range: Range): boolean {
  const box = scroller.getBoundingClientRect();
  const at = range.getBoundingClientRect();
  return at.height === 0 || at.top < box.top + 60 || at.bottom > box.bottom - 40;
}

/** Frames in a row the view must stand still before a smooth scroll counts as done. */
const STILL_FRAMES = 3;

/**
 * Brings the match into view when it lies near or past the view's edges:
 * smoothly when it is nearby, else (or when the page moved under a smooth
 * scroll, a part around it being laid out) by the canvas's jump, which
 * follows it while the page around it is drawn. `range` answers null once
 * another match is wanted.
 */
function bringIntoView(scroller: HTMLElement, range: () => Range | null, far: boolean): void {
  const r = range();
  if (!r || (!far && !outOfView(scroller, r))) return;
  const box = scroller.getBoundingClientRect();
  const at = r.getBoundingClientRect();
  if (far || at.height === 0 || Math.abs(at.top - box.top) > box.height * 2) {
    jumpTo(range, MATCH_AT, ".tq-find-dock");
    return;
  }
  scroller.scrollBy({ top: at.top - box.top - box.height * MATCH_AT, behavior: "smooth" });
  let last = Number.NaN;
  let still = 0;
  let frames = 0;
  const settle = () => {
    const now = range();
    if (!now) return;
    const top = scroller.scrollTop;
    still = top === last ? still + 1 : 0;
    last = top;
    if (still < STILL_FRAMES && ++frames < 120) requestAnimationFrame(settle);
    else if (outOfView(scroller, now)) jumpTo(range, MATCH_AT, ".tq-find-dock");
  };
  requestAnimationFrame(settle);
}

export default function FindDock({ page, scroller, parsed, render, footnotes = [], reveal, drawn, editing = null }: FindDockProps) {
  const state = useSyncExternalStore(findState.subscribe, findState.get, findState.get);
  const [query, setQuery] = useState("");
  const [replacement, setReplacement] = useState("");
  const [index, setIndex] = useState(0);
  const [counted, setCounted] = useState<PageMatches | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const current = useRef<Range | null>(null);
  // The query as typed, ahead of the rendering: marks of any other never paint.
  const liveQuery = useRef("");
  // Raised by every query change, Enter, arrow and replacement; the view follows the current match once per raise.
  const [wanted, setWanted] = useState(0);
  const followed = useRef(0);
  const stopReplace = useRef<(() => void) | null>(null);

  // Focus the field (text selected) whenever the dock is opened again.
  useLayoutEffect(() => {
    if (!state.open) return;
    field.current?.focus();
    field.current?.select();
  }, [state.open, state.nonce]);

  // The blocks find reads: those the page shows, not the one open in an editor.
  const edStart = editing?.start ?? -1;
  const edEnd = editing?.end ?? -1;
  const edNote = editing?.note ?? false;
  const blocks = useMemo(
    () =>
      parsed.blocks.filter(
        (b) => b.kind !== "definitions" && !(edNote ? b.kind === "footnotes" : b.start < edEnd && b.end > edStart && edStart >= 0),
      ),
    [parsed, edStart, edEnd, edNote],
  );
  const html = useMemo((): BlockHtml => {
    // Blocks the page has not rendered yet are rendered together, as the page does in the background.
    const ahead = (list: readonly FindBlock[]) => {
      const todo = list.filter((b) => render.peek!(b as Block) === undefined);
      if (todo.length > 1) render.many!(todo as Block[]);
    };
    return Object.assign((b: FindBlock) => render(b as Block), render.many && render.peek ? { ahead } : {});
  }, [render]);

  // Each block's text is read as soon as the dock opens, before the first key.
  useEffect(() => {
    if (!state.open) return;
    return runSliced(prepareSteps(blocks, html), () => {});
  }, [state.open, blocks, html]);
  useEffect(() => {
    if (!state.open) return;
    return releaseText;
  }, [state.open]);

  // Count in slices after the query or the page changes; a newer count stops the older.
  useEffect(() => {
    if (!state.open || !query) {
      setCounted(null);
      return;
    }
    // A count of another query is not shown meanwhile.
    setCounted((was) => (was && was.query === query ? was : null));
    return runSliced(pageSearchSteps(blocks, html, query), (found) => {
      setCounted(found);
      setIndex((i) => (found.at.length ? Math.min(i, found.at.length - 1) : 0));
    });
  }, [state.open, query, blocks, html]);

  const matches = counted && counted.query === query ? counted : null;
  const total = matches ? matches.at.length : null;
  // Counted on the page as it is now: its blocks are those drawn.
  const settled = matches && matches.blocks === blocks ? matches : null;

  // Marks the matches on and around the screen, and the current one.
  const mark = useCallback(() => {
    const article = page.current;
    const view = scroller.current;
    if (!settled || settled.query !== liveQuery.current || !article || !view || settled.at.length === 0) {
      clearHighlights();
      return;
    }
    const all: Range[] = [];
    for (const el of blocksNearView(article, view, view.clientHeight)) {
      if (all.length >= MARK_CAP) break;
      const k = blockAtLine(settled.blocks, Number(el.getAttribute("data-line")));
      if (k < 0) continue;
      const n = firstMatchOf(settled, k + 1) - firstMatchOf(settled, k);
      if (n > 0) all.push(...scopeMatches(el, settled.query, Math.min(n, MARK_CAP - all.length)));
    }
    const now = current.current?.startContainer.isConnected ? current.current : null;
    setHighlights(all, now);
  }, [settled, page, scroller]);

  // Again whenever the page draws other blocks, and as it scrolls.
  useEffect(() => {
    const frame = requestAnimationFrame(mark);
    return () => cancelAnimationFrame(frame);
  }, [mark, drawn, index]);
  useEffect(() => {
    const view = scroller.current;
    if (!view || !settled) return;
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
  }, [mark, scroller, settled]);
  useEffect(() => clearHighlights, []);

  // The current match: its block is drawn (alone, if it was far), and it is brought into view.
  const asked = useRef(0);
  useEffect(() => {
    const ask = ++asked.current;
    current.current = null;
    if (!settled || settled.at.length === 0) return;
    const { block, rank } = matchAt(settled, index);
    const follow = followed.current !== wanted;
    followed.current = wanted;
    const line = block.start;
    const find = (el: Element | null): Range | null => {
      if (!el) return null;
      const ranges = scopeMatches(el, settled.query, rank + 1);
      return ranges[Math.min(rank, ranges.length - 1)] ?? null;
    };
    const show = (el: HTMLElement, far: boolean) => {
      if (ask !== asked.current || settled.query !== liveQuery.current) return;
      const range = find(el);
      if (!range) return;
      openAround(range.startContainer);
      current.current = range;
      mark();
      const view = scroller.current;
      if (!view || !(follow || far)) return;
      // The block may be drawn again as the page settles: the match is looked up afresh.
      const live = () => {
        if (ask !== asked.current) return null;
        if (current.current?.startContainer.isConnected) return current.current;
        const again = find(page.current ? pageBlockAtLine(page.current, line) : null);
        if (again) current.current = again;
        return again;
      };
      bringIntoView(view, live, far);
    };
    if (reveal) reveal(line, show);
    else {
      const el = page.current ? pageBlockAtLine(page.current, line) : null;
      if (el) show(el, false);
    }
  }, [settled, index, wanted, reveal, page, scroller, mark]);

  const step = useCallback(
    (by: number) => {
      const n = total ?? 0;
      if (!n) return;
      setNote(null);
      setIndex((i) => (i + by + n) % n);
      setWanted((w) => w + 1);
    },
    [total],
  );

  /**
   * Replaces the current match, or every occurrence of the query in the
   * source, with the replacement field's text. The current match is the
   * occurrence of the same rank among those of its block's source; a match
   * whose block's source does not hold the query (it crosses formatting,
   * say) cannot be replaced, and the dock says so.
   */
  const replace = useCallback(
    (all: boolean) => {
      if (!settled || settled.at.length === 0) return;
      const source = getDocState().source;
      const q = settled.query;
      const { block, rank } = matchAt(settled, index);
      // Within the footnotes block, the note the current match shows in and its rank there.
      let note = -1;
      let noteRank = rank;
      const at = current.current;
      if (!all && block.kind === "footnotes" && at?.startContainer.isConnected) {
        const item = at.startContainer.parentElement?.closest("li.footnote-item");
        const el = item?.closest(".tq-block");
        if (item && el) {
          note = [...el.querySelectorAll("li.footnote-item")].indexOf(item);
          noteRank = scopeMatches(el, q, rank).filter((r) => item.contains(r.startContainer)).length;
        }
      }
      stopReplace.current?.();
      setNote(null);
      stopReplace.current = runSliced(searchSteps(source, q), (offsets) => {
        stopReplace.current = null;
        // The text changed meanwhile: its new count is on its way.
        if (getDocState().source !== source) return;
        if (all) {
          if (offsets.length === 0) setNote(CANNOT_REPLACE_ANY);
          else docActions.edit(replaceAt(source, offsets, q.length, replacement));
          return;
        }
        const places = placesOf(source, parsed.blocks, footnotes);
        const range = block.kind === "footnotes" ? places.noteRange(note) : places.blockRange(block.start);
        const own = range ? offsets.filter((o) => o >= range[0] && o + q.length <= range[1]) : [];
        if (own.length === 0) {
          setNote(CANNOT_REPLACE);
          return;
        }
        docActions.edit(replaceAt(source, [own[Math.min(block.kind === "footnotes" ? noteRank : rank, own.length - 1)]], q.length, replacement));
        setWanted((w) => w + 1);
      });
    },
    [settled, index, replacement, parsed, footnotes],
  );
  useEffect(() => () => stopReplace.current?.(), []);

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
    setNote(null);
    // The page takes the keys again (Page Down, Space), not nothing.
    scroller.current?.focus({ preventScroll: true });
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
              liveQuery.current = e.target.value;
              clearHighlights();
              current.current = null;
              setQuery(e.target.value);
              setIndex(0);
              setNote(null);
              setWanted((w) => w + 1);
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
              onChange={(e) => {
                setReplacement(e.target.value);
                setNote(null);
              }}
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
        {note && (
          <p className="tq-find-note" role="status">
            {note}
          </p>
        )}
      </div>
    </div>
  );
}
