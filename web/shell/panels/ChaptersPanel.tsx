"use client";
// The left edge: the chapters rail (its hint) and the chapters panel.
import { useEffect, useMemo, useRef } from "react";
import { previewStats } from "@/library/preview";
import { useDocument } from "@/render/context";
import { useDocState, docActions } from "../store";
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

export function ChaptersPanel() {
  const { parsed } = useDocument();
  const section = useDocState((s) => s.section);
  const source = useDocState((s) => s.source);
  const list = useRef<HTMLDivElement>(null);
  const headings = parsed.headings;
  const top = topLevel(headings);
  const words = useMemo(() => previewStats(source).words, [source]);

  useEffect(() => {
    list.current?.querySelector("[aria-current]")?.scrollIntoView({ block: "nearest" });
  }, [section]);

  return (
    <aside className="tq-panel tq-chapters" aria-label="Chapters">
      <h2 className="tq-panel-title">Chapters</h2>
      <div className="tq-panel-scroll scroll-thin" ref={list}>
        {headings.length === 0 ? (
          <p className="tq-panel-empty">Headings in this document are listed here.</p>
        ) : (
          headings.map((h) => (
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
          ))
        )}
      </div>
      <p className="tq-panel-foot num">{readingFooter(words)}</p>
    </aside>
  );
}
