// Inline syntax of the live rendering: formulas, highlights, emoji, spans,
// links, images, entities and paired HTML tags.
import type { SyntaxNode } from "@lezer/common";
import { markdownEngine } from "@/render/engine";
import { emojiFor } from "@/render/emoji";
import type { ReadingSettings } from "@/render/reading";
import type { Collector } from "./collector";
import { mathShadowed, emojiPattern, highlightMatches, inlineMathMatches, lineBreakTagPattern, pairedTagPattern } from "./patterns";
import { FootnoteRefWidget, FormulaWidget, ImageWidget, LineBreakWidget, TextWidget, BreakMarkWidget } from "./widgets";

export type Span = readonly [number, number];

/** Whether [a, b) meets one of the spans, which are apart and in order: found by halving, not by a walk. */
function overlaps(ranges: readonly Span[], a: number, b: number): boolean {
  let lo = 0;
  let hi = ranges.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (ranges[mid][1] <= a) lo = mid + 1;
    else hi = mid;
  }
  return lo < ranges.length && ranges[lo][0] < b;
}

/** Counted formulas, replaced by widgets unless the selection is inside. */
export function inlineMath(c: Collector, text: string, code: readonly Span[], settings: ReadingSettings): Span[] {
  const out: Span[] = [];
  for (const { index: a, end: b, groups: m } of inlineMathMatches(text)) {
    if (overlaps(code, a, b)) continue;
    const single = m[1] !== undefined;
    if (single && a > 0 && /[\\\d$]/.test(text[a - 1])) continue;
    if ((single || m[0] !== undefined) && !settings.inlineMath) continue;
    out.push([a, b]);
    if (!c.inside(a, b)) c.hide(a, b, new FormulaWidget(m[0] ?? m[1] ?? m[2] ?? "", m[0] !== undefined));
  }
  return out;
}

export function highlights(c: Collector, text: string, code: readonly Span[], math: readonly Span[], settings: ReadingSettings): void {
  if (!settings.highlight) return;
  for (const { index: a, end: b } of highlightMatches(text)) {
    if (overlaps(code, a, b) || overlaps(math, a, b)) continue;
    c.tag(a + 2, b - 2, "mark");
    c.hide(a, a + 2, undefined, { span: [a, b] });
    c.hide(b - 2, b, undefined, { span: [a, b] });
  }
}

export function emoji(c: Collector, text: string, code: readonly Span[], math: readonly Span[]): void {
  emojiPattern.lastIndex = 0;
  for (let m = emojiPattern.exec(text); m; m = emojiPattern.exec(text)) {
    const a = m.index;
    const b = a + m[0].length;
    const glyph = emojiFor(m[1]);
    if (!glyph || overlaps(code, a, b) || overlaps(math, a, b)) continue;
    if (!c.inside(a, b)) c.hide(a, b, new TextWidget(glyph, "tq-emoji"));
  }
}

function childrenNamed(node: SyntaxNode, name: string): SyntaxNode[] {
  const out: SyntaxNode[] = [];
  for (let ch = node.firstChild; ch; ch = ch.nextSibling) if (ch.name === name) out.push(ch);
  return out;
}

const FOOTNOTE_REF = /^\[\^([^\]\s]+)\]$/;
const IMAGE_SOURCE = /^!\[([^\]]*)\]\(\s*<?([^)\s>]*)>?/;

export interface InlineContext {
  c: Collector;
  text: string;
  math: readonly Span[];
  settings: ReadingSettings;
  note: (label: string) => string;
  /** HTML tags for the pairing pass. */
  tags: SyntaxNode[];
  /** Names of the node's ancestors, innermost last. */
  ancestors: readonly string[];
}

/**
 * Handles an inline node. Answers false when its children are not to be
 * visited, true to descend, null when the node is not an inline one.
 */
export function inlineNode(ctx: InlineContext, node: SyntaxNode): boolean | null {
  const { c, text, settings } = ctx;
  const { name, from, to } = node;
  if (ctx.math.length && overlaps(ctx.math, from, to) && mathShadowed.has(name)) return false;
  const tag = spanTag(name, settings);
  if (tag) {
    c.tag(from, to, tag);
    for (let ch = node.firstChild; ch; ch = ch.nextSibling) {
      if (ch.name.endsWith("Mark")) c.hide(ch.from, ch.to, undefined, { span: [from, to] });
    }
    return name !== "InlineCode";
  }
  switch (name) {
    case "Link": {
      const marks = childrenNamed(node, "LinkMark");
      if (marks.length < 2) return true;
      const source = text.slice(from, to);
      const ref = FOOTNOTE_REF.exec(source);
      if (ref) {
        if (text[to] !== ":" && !c.inside(from, to)) c.hide(from, to, new FootnoteRefWidget(ctx.note(ref[1])));
        return false;
      }
      if (marks[1].to === to && marks.length === 2) return true;
      c.tag(marks[0].to, marks[1].from, "a");
      c.hide(marks[0].from, marks[0].to, undefined, { span: [from, to] });
      c.hide(marks[1].from, to, undefined, { span: [from, to] });
      return true;
    }
    case "Image": {
      const m = IMAGE_SOURCE.exec(text.slice(from, to));
      if (m && !c.inside(from, to)) c.hide(from, to, new ImageWidget(m[2], m[1]));
      return false;
    }
    case "Autolink": {
      const url = node.getChild("URL");
      if (url) c.tag(url.from, url.to, "a");
      for (const mark of childrenNamed(node, "LinkMark")) c.hide(mark.from, mark.to, undefined, { span: [from, to] });
      return false;
    }
    case "URL": {
      const inLink = ctx.ancestors.some((a) => a === "Link" || a === "Image" || a === "LinkReference");
      if (!inLink && settings.autoLinks) c.tag(from, to, "a");
      return false;
    }
    case "Entity": {
      const source = text.slice(from, to);
      const decoded = markdownEngine.utils.unescapeAll(source);
      if (decoded !== source && !c.inside(from, to)) c.hide(from, to, new TextWidget(decoded));
      return false;
    }
    case "Comment":
      c.cls(from, to, "tq-comment");
      return false;
    case "HardBreak": {
      if (text[from] === "\\") {
        c.hide(from, from + 1);
        if (settings.visibleBr) c.hide(from + 1, from + 1, new BreakMarkWidget());
      }
      return false;
    }
    case "Escape":
      c.hide(from, from + 1, undefined, { span: [from, to] });
      return false;
    case "HTMLTag":
      ctx.tags.push(node);
      return false;
    case "QuoteMark": {
      const end = text[to] === " " ? to + 1 : to;
      c.hide(from, end, undefined, "prefix");
      return false;
    }
  }
  return null;
}

function spanTag(name: string, settings: ReadingSettings): string | null {
  switch (name) {
    case "Emphasis":
      return "em";
    case "StrongEmphasis":
      return "strong";
    case "Strikethrough":
      return "del";
    case "InlineCode":
      return "code";
    case "Superscript":
      return settings.superscript ? "sup" : null;
    case "Subscript":
      return settings.subscript ? "sub" : null;
  }
  return null;
}

/** Pairs the collected HTML tags: matched pairs style their content, breaks become line breaks. */
export function pairTags(c: Collector, text: string, tags: readonly SyntaxNode[], settings: ReadingSettings): void {
  const stack: { name: string; from: number; to: number }[] = [];
  for (const node of tags) {
    const source = text.slice(node.from, node.to);
    if (lineBreakTagPattern.test(source)) {
      c.hide(node.from, node.to, new LineBreakWidget(settings.visibleBr));
      continue;
    }
    const m = pairedTagPattern.exec(source);
    if (!m) continue;
    const tagName = m[2].toLowerCase();
    if (!m[1]) {
      stack.push({ name: tagName, from: node.from, to: node.to });
      continue;
    }
    let i = stack.length - 1;
    while (i >= 0 && stack[i].name !== tagName) i--;
    if (i < 0) continue;
    const open = stack[i];
    stack.length = i;
    const span: Span = [open.from, node.to];
    c.tag(open.to, node.from, tagName);
    c.hide(open.from, open.to, undefined, { span });
    c.hide(node.from, node.to, undefined, { span });
  }
}
