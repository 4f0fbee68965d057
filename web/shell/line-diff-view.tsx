"use client";
// The compare dialog's body: two texts as a line diff with two lines of context.
import { useMemo } from "react";
import { gapLabel, lineDiff } from "./line-diff";

export function LineDiff({ before, after }: { before: string; after: string }) {
  const items = useMemo(() => lineDiff(before, after), [before, after]);
  if (items.length === 0) return <p>No differences.</p>;
  return (
    <div className="tq-diff" role="figure" aria-label="Proposed change">
      {items.map((item, i) =>
        item.type === "gap" ? (
          <div key={`g${i}`} className="tq-diff-gap">
            {gapLabel(item.count)}
          </div>
        ) : (
          <div key={`r${i}`} className="tq-diff-row" data-type={item.row.kind} data-kind={item.row.kind}>
            <span>{item.row.line}</span>
            <span aria-hidden="true">{item.row.kind === "add" ? "+" : item.row.kind === "del" ? "\u2212" : ""}</span>
            <span>{item.row.text === "" ? " " : item.row.text}</span>
          </div>
        ),
      )}
    </div>
  );
}
