"use client";
// Find and replace over the rendered document. Matches are found in the text
// the reader sees, highlighted on the page, and replaced in the Markdown by
// mapping each shown match to its occurrence in the block's source.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type RefObject } from "react";
import type { ParsedDocument } from "@/render/blocks";
import type { FootnoteEntry } from "@/check/rules";
import { docActions, getDocState } from "@/shell/store";
import { registerCommandHandler } from "@/shell/commands";
import { Button } from "@/shell/ui";
import { Icon } from "@/shell/icons";
import { closeFind, findState, openFind } from "./find-state";
import { findOnPage, type PageMatch } from "./find-page";
import { lineRanges, offsetsFor, replaceAt } from "./find-source";

export interface FindDockProps {
  page: RefObject<HTMLElement | null>;
  scroller: RefObject<HTMLElement | null>;
  parsed: ParsedDocument;
  footnotes?: readonly FootnoteEntry[];
  /** Told whether a search is on: a long page then draws every block, so that all of them are searched. */
  onSearching?: (on: boolean) => void;
  /** Changes whenever the page draws other blocks than before. */
  drawn?: unknown;
}

/** "2 of 5", "No matches", or nothing while the query is empty. */
export function countText(query: string, index: number, total: number): string {
  if (!query) return "";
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

/** The source lines a footnote definition spans: its line and the indented lines after it. */
function definitionLines(lines: readonly string[], line: number): [number, number] {
  let end = line + 1;
  while (end < lines.length && (/^( {4}|\t)/.test(lines[end]) || (lines[end].trim() === "" && /^( {4}|\t)/.test(lines[end + 1] ?? "")))) end++;
  return [line, end];
}

export default function FindDock({ page, scroller, parsed, footnotes = [], onSearching, drawn }: FindDockProps) {
  const state = useSyncExternalStore(findState.subscribe, findState.get, findState.get);
  const [query, setQuery] = useState("");
  const [replacement, setReplacement] = useState("");
  const [index, setIndex] = useState(0);
  const [matches, setMatches] = useState<PageMatch[]>([]);
  const field = useRef<HTMLInputElement>(null);

  // Focus the field (text selected) whenever the dock is opened again.
  useLayoutEffect(() => {
    if (!state.open) return;
    field.current?.focus();
    field.current?.select();
  }, [state.open, state.nonce]);

  const searching = state.open && query !== "";
  useEffect(() => {
    onSearching?.(searching);
  }, [searching, onSearching]);
  useEffect(() => () => onSearching?.(false), [onSearching]);

  // Recompute in the next frame after the query, the document or the page changes.
  useEffect(() => {
    if (!state.open || !query) {
      setMatches([]);
      return;
    }
    const frame = requestAnimationFrame(() => {
      const article = page.current;
      const found = article ? findOnPage(article, query) : [];
      setMatches(found);
      setIndex((i) => (found.length ? Math.min(i, found.length - 1) : 0));
    });
    return () => cancelAnimationFrame(frame);
  }, [state.open, query, parsed, page, drawn]);

  // Highlight, and bring the current match into view.
  useEffect(() => {
    const reg = registry();
    if (reg && matches.length) {
      const H = (globalThis as unknown as { Highlight: new (...r: Range[]) => unknown }).Highlight;
      reg.set("tq-find", new H(...matches.map((m) => m.range)));
      const current = matches[index];
      reg.set("tq-find-current", current ? new H(current.range) : new H());
    } else {
      clearHighlights();
    }
    const current = matches[index];
    const box = scroller.current?.getBoundingClientRect();
    if (current && box) {
      const r = current.range.getBoundingClientRect();
      if (r.top < box.top + 60 || r.bottom > box.bottom - 40) {
        scroller.current?.scrollBy({ top: r.top - box.top - box.height / 3, behavior: "smooth" });
      }
    }
  }, [matches, index, scroller]);

  useEffect(() => clearHighlights, []);

  const step = useCallback(
    (by: number) => {
      if (matches.length) setIndex((i) => (i + by + matches.length) % matches.length);
    },
    [matches.length],
  );

  /** Source range each match was shown from. */
  const places = useCallback((): [number, number][] => {
    const lines = getDocState().source.split("\n");
    const range = lineRanges(lines);
    const defined = footnotes.filter((f) => f.definition !== null);
    const byStart = new Map(parsed.blocks.map((b) => [b.start, b]));
    return matches.map((m) => {
      if (m.footnote >= 0) {
        const line = defined[m.footnote]?.definitionLine;
        if (line != null) return range(...definitionLines(lines, line));
      }
      const block = byStart.get(m.line);
      return block ? range(block.start, block.end) : [0, 0];
    });
  }, [matches, parsed, footnotes]);

  const replace = useCallback(
    (which: number[]) => {
      if (!matches.length || !query) return;
      const source = getDocState().source;
      const offsets = offsetsFor(source, query, places(), which);
      if (!offsets.length) return;
      docActions.edit(replaceAt(source, offsets, query.length, replacement));
    },
    [matches.length, query, replacement, places],
  );

  // The menu's Find Next, Find Previous and Replace and Find Next reach the dock.
  const live = useRef({ open: state.open, step, replace, index, matches });
  live.current = { open: state.open, step, replace, index, matches };
  useEffect(() => {
    const stops = [
      registerCommandHandler("find-next", () => (live.current.open ? (live.current.step(1), true) : (openFind(), true))),
      registerCommandHandler("find-previous", () =>
        live.current.open ? (live.current.step(-1), true) : (openFind(), true),
      ),
      registerCommandHandler("replace-next", () => {
        if (!live.current.open || !findState.get().replace) openFind(true);
        else live.current.replace([live.current.index]);
        return true;
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  if (!state.open) return null;
  const none = matches.length === 0;
  const close = () => {
    closeFind();
    setMatches([]);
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
              setQuery(e.target.value);
              setIndex(0);
            }}
            onKeyDown={(e) => {
              if (e.key !== "Enter") return;
              e.preventDefault();
              step(e.shiftKey ? -1 : 1);
            }}
          />
          <span className="tq-find-count">{countText(query, index, matches.length)}</span>
          <Button variant="ghost" className="tq-btn-icon" aria-label="Previous match" title="Previous (⇧↩)" disabled={none} onClick={() => step(-1)}>
            <Icon name="arrow-up" aria-hidden="true" />
          </Button>
          <Button variant="ghost" className="tq-btn-icon" aria-label="Next match" title="Next (↩)" disabled={none} onClick={() => step(1)}>
            <Icon name="arrow-down" aria-hidden="true" />
          </Button>
          <Button
            variant="ghost"
            aria-pressed={state.replace}
            onClick={() => openFind(!state.replace)}
          >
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
                replace([index]);
              }}
            />
            <Button variant="ghost" disabled={none} onClick={() => replace([index])}>
              Replace
            </Button>
            <Button variant="ghost" disabled={none} onClick={() => replace(matches.map((_, i) => i))}>
              All
            </Button>
          </div>
        )}
      </div>
    </div>
  );
}
