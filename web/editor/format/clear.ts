// Mod-\: strip every inline format from the selection in one change.
import type { Command } from "@codemirror/view";
import { syntaxTree } from "@codemirror/language";
import { activeFormats, toggleFormat } from "./spans";

const SPAN_NODES = new Set(["StrongEmphasis", "Emphasis", "Strikethrough", "InlineCode"]);
const TAG = /<\/?(?:mark|u|sub|sup|kbd|s|del|ins|b|i|em|strong|small)>/gi;

export const clearFormatting: Command = (view) => {
  const state = view.state;
  const { from, to } = state.selection.main;
  if (from === to) return false;
  const cuts: [number, number][] = [];
  syntaxTree(state).iterate({
    from,
    to,
    enter(n) {
      if (n.from < from || n.to > to) return;
      if (SPAN_NODES.has(n.name)) {
        for (let ch = n.node.firstChild; ch; ch = ch.nextSibling) if (ch.name.endsWith("Mark")) cuts.push([ch.from, ch.to]);
      } else if (n.name === "Link" && state.sliceDoc(n.from, n.from + 2) !== "[^") {
        const marks = n.node.getChildren("LinkMark");
        if (marks.length >= 2) cuts.push([n.from, marks[0].to], [marks[1].from, n.to]);
      }
    },
  });
  const text = state.sliceDoc(from, to);
  TAG.lastIndex = 0;
  for (let m = TAG.exec(text); m; m = TAG.exec(text)) cuts.push([from + m.index, from + m.index + m[0].length]);
  // Overlapping cuts (a mark inside a link's hidden part) merge into one.
  cuts.sort((x, y) => x[0] - y[0]);
  const merged: [number, number][] = [];
  for (const cut of cuts) {
    const last = merged[merged.length - 1];
    if (last && cut[0] <= last[1]) last[1] = Math.max(last[1], cut[1]);
    else merged.push([...cut]);
  }
  if (merged.length) {
    view.dispatch({ changes: merged.map(([a, b]) => ({ from: a, to: b })), userEvent: "input.format" });
  }
  for (const name of activeFormats(view.state)) toggleFormat(view, name);
  return true;
};
