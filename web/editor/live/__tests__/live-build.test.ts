import { describe, expect, it } from "vitest";
import { EditorSelection, EditorState } from "@codemirror/state";
import type { Decoration } from "@codemirror/view";
import { liveMarkdownExtensions } from "../index";
import { liveField, visibleCaretPos } from "../field";
import { updateSettings } from "@/render/reading";

/** The text a reader sees: hidden ranges dropped, widgets as [Name]. */
function shown(doc: string, caret = -1, mode: "block" | "inline" = "block") {
  const state = EditorState.create({
    doc,
    selection: caret >= 0 ? EditorSelection.cursor(caret) : undefined,
    extensions: liveMarkdownExtensions(mode),
  });
  const live = state.field(liveField);
  const cuts: { from: number; to: number; widget: string }[] = [];
  const lines: string[] = [];
  live.decorations.between(0, doc.length, (from, to, deco: Decoration) => {
    const spec = deco.spec as { widget?: { constructor: { name: string } }; class?: string; attributes?: Record<string, string> };
    if (deco.point && !(spec as { block?: boolean }).block && (to > from || spec.widget)) {
      cuts.push({ from, to, widget: spec.widget ? `[${spec.widget.constructor.name.replace("Widget", "")}]` : "" });
    }
    if (from === to && !spec.widget && (spec.class || spec.attributes)) {
      const n = state.doc.lineAt(from).number;
      lines.push(`${n}:${spec.class ?? ""}${spec.attributes?.style ? "{" + spec.attributes.style + "}" : ""}`);
    }
  });
  cuts.sort((a, b) => a.from - b.from);
  let out = "";
  let at = 0;
  for (const c of cuts) {
    out += doc.slice(at, c.from) + c.widget;
    at = Math.max(at, c.to);
  }
  out += doc.slice(at);
  return { text: out, lines, live, state };
}

describe("live rendering shows rendered text", () => {
  it.each([
    ["a **bold** word", -1, "a bold word"],
    ["a **bold** word", 4, "a bold word"],
    ["[link](http://x.y) end", -1, "link end"],
    ["x $a$ y", -1, "x [Formula] y"],
    ["x $a$ y", 3, "x $a$ y"],
    ["costs $5 and $6", -1, "costs $5 and $6"],
    ["`$a$` code", -1, "$a$ code"],
    ["&amp; and &nosuch;", -1, "[Text] and &nosuch;"],
    ["a <kbd>k</kbd> b", -1, "a k b"],
    ["a <b>k</i> b", -1, "a <b>k</i> b"],
    [":smile: hi", -1, "[Text] hi"],
    ["==hi== there", -1, "hi there"],
    ["see [^n] here", -1, "see [FootnoteRef] here"],
    ["# Title", -1, "Title"],
    ["# ", -1, "# "],
    ["- one\n- two", -1, "one\ntwo"],
    ["- [ ] task", -1, "[Checkbox]task"],
    ["> quoted", -1, "quoted"],
    ["> [!WARNING]\n> body", -1, "[CalloutIcon][Label]\nbody"],
    ["> [!TIP] Title\n> body", -1, "[CalloutIcon]Title\nbody"],
    ["a\\\nb", -1, "a\nb"],
    ["x <br> y", -1, "x [LineBreak] y"],
    ["\\*not\\*", -1, "*not*"],
    ["[TOC]", -1, "[Toc]"],
    ["[TOC]", 2, "[TOC]"],
    ["1. a\n   more", -1, "a\nmore"],
  ])("%j (caret %i) shows %j", (doc, caret, want) => {
    expect(shown(doc, caret).text).toBe(want);
  });

  it("with sourceOnFocus the hashes of the caret's heading show", () => {
    updateSettings({ sourceOnFocus: true });
    try {
      expect(shown("# Title\n\n## Other", 3).text).toBe("# Title\n\nOther");
    } finally {
      updateSettings({ sourceOnFocus: false });
    }
  });

  it("inline mode leaves block syntax as source", () => {
    expect(shown("# not a heading **b**", -1, "inline").text).toBe("# not a heading b");
  });

  it("the inline math setting off keeps dollars as text, \\( \\) still renders", () => {
    updateSettings({ inlineMath: false });
    try {
      expect(shown("x $a$ and \\(b\\)").text).toBe("x $a$ and [Formula]");
    } finally {
      updateSettings({ inlineMath: true });
    }
  });
});

describe("line looks match the rendered blocks", () => {
  it.each([
    ["# H\n\npara", ["1:tq-h tq-h1", "2:{line-height:calc(1.265 * var(--md-size))}"]],
    ["- a\n- b", ["1:tq-li{margin-left:1.45em;list-style-type:disc}", "2:tq-li{padding-top:0.35em;margin-left:1.45em;list-style-type:disc}"]],
    ["- a\n\n- b", ["2:{line-height:0}", "3:tq-li{padding-top:0.6em;margin-left:1.45em;list-style-type:disc}"]],
    ["0. a\n1. b\n2. c", ['3:tq-li{padding-top:0.35em;margin-left:1.45em;list-style-type:"2. "}']],
    ["para\n> quote", ["1:{padding-bottom:calc(1.6 * var(--md-size))}"]],
  ])("%j", (doc, want) => {
    const { lines } = shown(doc);
    for (const w of want) expect(lines).toContain(w);
  });
});

describe("caret positions", () => {
  it("a click position is moved out of hidden marks and prefixes", () => {
    const { state } = shown("- **bold** x");
    // Right after the opening stars: the span's start, then past the list marker.
    expect(visibleCaretPos(state, liveField, 4)).toBe(2);
    expect(visibleCaretPos(state, liveField, 0)).toBe(2);
    // Right before the closing stars: after them.
    expect(visibleCaretPos(state, liveField, 8)).toBe(10);
  });
});
