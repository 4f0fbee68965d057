"use client";
// The left edge: the chapters rail (its hint) and the chapters panel.
import { useEffect, useMemo, useRef, useState } from "react";
import { previewStats } from "@/core/library/preview";
import { useDocument } from "@/core/render-context";
import { useDocState, docActions } from "@/core/store";
import { currentHeadingLine, railHeadings, readingFooter, topLevel } from "./chapters";
import { jumpToLine } from "./jump";

export function ChapterRail() {
  const { parsed } = useDocument();
  const section = useDocState((s) => s.section);
  const rail = useMemo(() => railHeadings(parsed.headings), [parsed.headings]);
  if (!rail.length) return null;
  const top = topLevel(rail);
  const current = currentHeadingLine(rail, section);
  return (
    <button type="button" className="tq-hint" data-edge="left" aria-label="Chapters" onClick={() => docActions.chapters(true)}>
      {rail.map((h) => (
        <span
          key={h.key}
          className="tq-hint-mark"
          style={{ width: h.level === top ? 14 : 8 }}
          data-on={h.line === current ? "" : undefined}
        />
      ))}
    </button>
  );
}

/** How long a closed panel keeps its list: the time it takes to fade out. */
const FADE_MS = 300;

/**
 * The chapters panel. Its list is made only while the panel shows: a long
 * document has thousands of headings, and a hidden list would be laid out
 * and drawn again on every change of the section being read.
 */
export function ChaptersPanel({ open }: { open: boolean }) {
  const { parsed } = useDocument();
  const source = useDocState((s) => s.source);
  const headings = parsed.headings;
  const words = useMemo(() => previewStats(source).words, [source]);
  const [fading, setFading] = useState(false);
  const [wasOpen, setWasOpen] = useState(open);
  if (wasOpen !== open) {
    setWasOpen(open);
    if (!open) setFading(true);
  }
  useEffect(() => {
    if (!fading) return;
    const timer = window.setTimeout(() => setFading(false), FADE_MS);
    return () => window.clearTimeout(timer);
  }, [fading]);

  return (
    <aside className="tq-panel tq-chapters" aria-label="Chapters">
      <h2 className="tq-panel-title">Chapters</h2>
      {headings.length === 0 ? (
        <div className="tq-panel-scroll scroll-thin">
          <p className="tq-panel-empty">Headings in this document are listed here.</p>
        </div>
      ) : open || fading ? (
        <ChapterList headings={headings} />
      ) : (
        <div className="tq-panel-scroll scroll-thin" />
      )}
      <p className="tq-panel-foot num">{readingFooter(words)}</p>
    </aside>
  );
}

function ChapterList({ headings }: { headings: ReturnType<typeof useDocument>["parsed"]["headings"] }) {
  const section = useDocState((s) => s.section);
  const list = useRef<HTMLDivElement>(null);
  const top = topLevel(headings);

  useEffect(() => {
    list.current?.querySelector("[aria-current]")?.scrollIntoView({ block: "nearest" });
  }, [section]);

  return (
    <div className="tq-panel-scroll scroll-thin" ref={list}>
      {headings.map((h) => (
        <button
          key={h.key}
          type="button"
          className="tq-chapter"
          style={{ paddingLeft: 8 + 12 * (h.level - top) }}
          aria-current={h.line === section ? "location" : undefined}
          onClick={() => jumpToLine(h.line)}
        >
          {h.text || "Untitled heading"}
        </button>
      ))}
    </div>
  );
}
