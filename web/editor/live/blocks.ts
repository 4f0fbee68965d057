// Block syntax of the live rendering (block mode): headings, quotes and
// callouts, rules, code, the table of contents, raw blocks, lists and the
// spacing between blocks.
import type { SyntaxNode } from "@lezer/common";
import { calloutMarker, calloutTypes, looseHeadingPattern, tocMarkerPattern } from "@/render/engine";
import type { ReadingSettings } from "@/render/reading";
import { getDocState } from "@/core/store";
import type { Collector } from "./collector";
import { flowBefore, flowKinds, flowMargins, paddedAfterKinds, rawBlockKinds, type FlowKind } from "./patterns";
import { CalloutIconWidget, CheckboxWidget, LabelWidget, TocWidget } from "./widgets";

export interface Flow {
  kind: FlowKind;
  first: number;
  last: number;
}

export interface ListLine {
  indent: number;
  column: number;
  root: number;
  /** First line of an item only. */
  item?: {
    marker: readonly [number, number];
    style: string;
    task: boolean;
    checked: boolean;
    /** The first line of the item's list. */
    listFirst: number;
    loose: boolean;
  };
}

interface ListFacts {
  first: number;
  last: number;
  loose: boolean;
  /** Ordered lists: the number shown for each item, by the item's start. */
  numbers: Map<number, number>;
}

export interface BlockContext {
  c: Collector;
  text: string;
  settings: ReadingSettings;
  listLines: Map<number, ListLine>;
  /** Per list (by its start): facts worked out once for all its items. */
  lists?: Map<number, ListFacts>;
}

const FOOTNOTE_DEF = /^\[\^[^\]\s]+\]:/;
const isHeading = (name: string) => /^(ATX|Setext)Heading[1-6]$/.test(name);

/** Handles a block node; false to skip its children, true to descend. */
export function blockNode(ctx: BlockContext, node: SyntaxNode, top: boolean): boolean {
  const { c, text, settings } = ctx;
  const { name, from, to } = node;
  const doc = c.state.doc;
  if (isHeading(name)) {
    heading(ctx, node);
    return true;
  }
  if (name === "ListItem") {
    listItem(ctx, node);
    return true;
  }
  if (name === "FencedCode" || name === "CodeBlock") {
    c.linesClass(from, to, "tq-pre");
    c.lineClass(doc.lineAt(from).number, "tq-first");
    c.lineClass(doc.lineAt(to).number, "tq-last");
    return false;
  }
  if (rawBlockKinds.has(name)) {
    c.linesClass(from, to, "tq-raw");
    return false;
  }
  if (!top) return true;
  if (name === "Blockquote") {
    quote(ctx, node);
    return true;
  }
  if (name === "HorizontalRule") {
    const line = doc.lineAt(from).number;
    c.lineClass(line, "tq-hr");
    if (c.touches(from, to)) c.lineClass(line, "tq-on");
    c.hide(from, to);
    return false;
  }
  if (name === "Paragraph") {
    const source = text.slice(from, to);
    const firstLine = doc.lineAt(from);
    if (tocMarkerPattern.test(source.trim())) {
      if (!c.inside(from, to)) c.hide(from, to, TocWidget.of(getDocState().source));
      return false;
    }
    if (FOOTNOTE_DEF.test(source)) c.linesClass(from, to, "tq-raw");
    let firstIsHeading = false;
    if (!settings.strict) {
      for (let n = firstLine.number, last = doc.lineAt(to).number; n <= last; n++) {
        const line = doc.line(n);
        const lead = /^\s*/.exec(line.text)![0].length;
        const m = looseHeadingPattern.exec(line.text.slice(lead));
        if (!m) continue;
        if (n === firstLine.number) firstIsHeading = true;
        const level = m[1].length;
        c.lineClass(n, "tq-h", `tq-h${level}`);
        const a = line.from + lead;
        const b = a + level;
        if (settings.sourceOnFocus && c.touches(line.from, line.to)) {
          c.cls(a, b, "tq-hmark");
          c.prefixes.push([a, b]);
        } else c.hide(a, b, undefined, "prefix");
      }
    }
    if (settings.indentFirstLine && !firstIsHeading && !FOOTNOTE_DEF.test(source)) c.lineClass(firstLine.number, "tq-indent");
    return true;
  }
  return true;
}

function heading(ctx: BlockContext, node: SyntaxNode): void {
  const { c, text, settings } = ctx;
  const level = Number(node.name.slice(-1));
  c.linesClass(node.from, node.to, "tq-h", `tq-h${level}`);
  const source = text.slice(node.from, node.to);
  if (node.name.startsWith("Setext")) {
    const mark = node.lastChild;
    if (mark && mark.name === "HeaderMark" && !c.touches(node.from, node.to)) {
      c.hide(mark.from, mark.to);
      c.lineStyle(c.state.doc.lineAt(mark.from).number, "line-height:0");
    }
    return;
  }
  const empty = source.replace(/^#+/, "").replace(/#+\s*$/, "").trim() === "";
  const marks: SyntaxNode[] = [];
  for (let ch = node.firstChild; ch; ch = ch.nextSibling) if (ch.name === "HeaderMark") marks.push(ch);
  const open = marks[0];
  if (open && open.from === node.from) {
    let end = open.to;
    while (end < node.to && (text[end] === " " || text[end] === "\t")) end++;
    if (empty || (settings.sourceOnFocus && c.touches(node.from, node.to))) {
      c.cls(open.from, end, "tq-hmark");
      if (!empty) c.prefixes.push([open.from, end]);
    } else c.hide(open.from, end, undefined, "prefix");
  }
  for (const mark of marks.slice(open && open.from === node.from ? 1 : 0)) c.hide(mark.from, mark.to);
}

function quote(ctx: BlockContext, node: SyntaxNode): void {
  const { c, text } = ctx;
  const doc = c.state.doc;
  const first = doc.lineAt(node.from);
  const last = doc.lineAt(node.to);
  const prefix = /^\s*(?:>[ \t]?)+/.exec(first.text);
  const afterPrefix = first.from + (prefix ? prefix[0].length : 0);
  const marker = calloutMarker.exec(text.slice(afterPrefix, first.to));
  const type = marker ? calloutTypes[marker[1].toLowerCase()] : undefined;
  for (let n = first.number; n <= last.number; n++) {
    if (type) {
      c.lineClass(n, "md-callout");
      c.lineAttr(n, "data-tone", type.tone);
    } else c.lineClass(n, "tq-quote");
    if (/^\s*>\s*$/.test(doc.line(n).text)) {
      c.lineClass(n, "tq-gap");
      c.lineStyle(n, "line-height:1.15em");
    }
  }
  c.lineClass(first.number, "tq-first");
  c.lineClass(last.number, "tq-last");
  if (!type || !marker) return;
  c.lineClass(first.number, "md-callout-title");
  const glyph = type.tone === "ok" ? "ok" : type.tone === "info" ? "info" : "alert";
  const start = afterPrefix;
  const close = start + text.slice(start).indexOf("]") + 1;
  c.hide(start, start, new CalloutIconWidget(glyph));
  if (marker[2].trim() !== "") {
    let end = close;
    while (text[end] === " " || text[end] === "\t") end++;
    c.hide(start, end, undefined, "prefix");
  } else {
    c.hide(start, close, new LabelWidget(type.title), "prefix");
  }
}

function isTaskItem(item: SyntaxNode): boolean {
  const task = item.getChild("Task");
  return task !== null && task.firstChild?.name === "TaskMarker";
}

const rootLine = (doc: Collector["state"]["doc"], root: SyntaxNode) => doc.lineAt(root.from).number;

/** Worked out once per list: its lines, looseness, item numbers; blank lines between items join the list. */
function listFacts(ctx: BlockContext, list: SyntaxNode, root: number): ListFacts {
  ctx.lists ??= new Map();
  const known = ctx.lists.get(list.from);
  if (known) return known;
  const doc = ctx.c.state.doc;
  const first = doc.lineAt(list.from).number;
  const last = doc.lineAt(list.to).number;
  let loose = false;
  for (let n = first; n <= last; n++) {
    if (doc.line(n).text.trim() !== "") continue;
    loose = true;
    if (!ctx.listLines.has(n)) ctx.listLines.set(n, { indent: 0, column: 0, root });
  }
  const numbers = new Map<number, number>();
  if (list.name === "OrderedList") {
    let next = 1;
    let index = 0;
    for (let sib = list.firstChild; sib; sib = sib.nextSibling) {
      if (sib.name !== "ListItem") continue;
      if (index === 0) {
        const m = sib.getChild("ListMark");
        next = m ? parseInt(ctx.text.slice(m.from, m.to), 10) || 0 : 1;
      }
      numbers.set(sib.from, next + index);
      index++;
    }
  }
  const facts = { first, last, loose, numbers };
  ctx.lists.set(list.from, facts);
  return facts;
}

function listItem(ctx: BlockContext, item: SyntaxNode): void {
  const { c, text } = ctx;
  const doc = c.state.doc;
  const mark = item.getChild("ListMark");
  const list = item.parent;
  if (!mark || !list) return;
  const task = isTaskItem(item);
  let indent = task ? 1.75 : 1.6;
  let circle = false;
  let root: SyntaxNode = list;
  for (let p = list.parent; p; p = p.parent) {
    if (p.name === "ListItem") indent += isTaskItem(p) ? 1.75 : 1.6;
    if (p.name === "BulletList") circle = true;
    if (p.name === "BulletList" || p.name === "OrderedList") root = p;
  }
  const facts = listFacts(ctx, list, rootLine(doc, root));
  const style = list.name === "OrderedList" ? `"${facts.numbers.get(item.from) ?? 1}. "` : circle ? "circle" : "disc";
  const firstLine = doc.lineAt(mark.from);
  let a = mark.from;
  while (a > firstLine.from && (text[a - 1] === " " || text[a - 1] === "\t")) a--;
  let b = mark.to;
  let checked = false;
  if (task) {
    const box = item.getChild("Task")!.firstChild!;
    b = box.to;
    checked = /[xX]/.test(text.slice(box.from, box.to));
  }
  while (b < firstLine.to && (text[b] === " " || text[b] === "\t")) b++;
  const column = b - firstLine.from;
  const { first: listFirst, loose } = facts;
  const rootNo = rootLine(doc, root);
  const lastLine = doc.lineAt(item.to).number;
  for (let n = firstLine.number; n <= lastLine; n++) {
    ctx.listLines.set(n, { indent, column, root: rootNo });
  }
  ctx.listLines.set(firstLine.number, {
    indent,
    column,
    root: rootNo,
    item: { marker: [a, b], style, task, checked, listFirst, loose },
  });
}

/** Line styles of list lines, once every item is known. */
export function layoutLists(ctx: BlockContext): void {
  const { c } = ctx;
  const doc = c.state.doc;
  const lines = [...ctx.listLines.keys()].sort((x, y) => x - y);
  for (const n of lines) {
    const info = ctx.listLines.get(n)!;
    const line = doc.line(n);
    if (line.text.trim() === "") {
      c.lineStyle(n, "line-height:0");
      continue;
    }
    const item = info.item;
    if (!item) {
      const prev = n > 1 ? doc.line(n - 1) : null;
      if (prev && prev.text.trim() === "" && ctx.listLines.has(n - 1)) c.lineStyle(n, "padding-top:0.6em");
      c.lineStyle(n, `padding-left:${fmt(info.indent)}em`);
      const lead = /^[ \t]*/.exec(line.text)![0].length;
      const cut = Math.min(lead, info.column);
      if (cut > 0) c.hide(line.from, line.from + cut, undefined, "prefix");
      continue;
    }
    let top = "";
    if (n !== item.listFirst) {
      top = item.loose ? "0.6em" : "0.35em";
      c.lineStyle(n, `padding-top:${top}`);
    }
    if (item.task) {
      c.lineClass(n, "tq-task");
      c.lineStyle(n, `padding-left:${fmt(info.indent)}em`);
      c.hide(item.marker[0], item.marker[1], new CheckboxWidget(item.checked, info.indent - 1.75, top), "prefix");
    } else {
      c.lineClass(n, "tq-li");
      c.lineStyle(n, `margin-left:${fmt(info.indent - 0.15)}em`);
      c.lineStyle(n, `list-style-type:${item.style}`);
      c.hide(item.marker[0], item.marker[1], undefined, "prefix");
    }
  }
}

const fmt = (n: number) => String(Math.round(n * 1000) / 1000);

/** The flows of the top-level nodes. */
export function topFlows(c: Collector, tops: readonly SyntaxNode[], settings: ReadingSettings, text: string): Flow[] {
  const doc = c.state.doc;
  const flows: Flow[] = [];
  for (const node of tops) {
    let kind: FlowKind = flowKinds[node.name] ?? "p";
    if (node.name === "Paragraph" && !settings.strict) {
      const lead = text.slice(node.from, node.to).replace(/^\s*/, "");
      const m = looseHeadingPattern.exec(lead.split("\n")[0]);
      if (m) kind = `h${m[1].length}` as FlowKind;
    }
    flows.push({ kind, first: doc.lineAt(node.from).number, last: doc.lineAt(node.to).number });
  }
  const lines = doc.lines;
  if (doc.line(lines).text.trim() === "" && (lines === 1 || doc.line(lines - 1).text.trim() === "")) {
    if (!flows.length || flows[flows.length - 1].last < lines) flows.push({ kind: "p", first: lines, last: lines });
  }
  return flows;
}

export function spaceFlows(c: Collector, flows: readonly Flow[]): void {
  const doc = c.state.doc;
  if (!flows.length) return;
  for (let n = 1; n < flows[0].first; n++) if (doc.line(n).text.trim() === "") c.lineStyle(n, "line-height:0");
  for (let i = 1; i < flows.length; i++) {
    const prev = flows[i - 1];
    const flow = flows[i];
    const gap = Math.max(flowMargins[prev.kind][1], flowBefore(flow.kind, prev.kind));
    let first = true;
    for (let n = prev.last + 1; n < flow.first; n++) {
      if (doc.line(n).text.trim() !== "") continue;
      c.lineStyle(n, first ? `line-height:calc(${fmt(gap)} * var(--md-size))` : "line-height:0");
      first = false;
    }
    if (first) {
      if (paddedAfterKinds.has(flow.kind)) c.lineStyle(prev.last, `padding-bottom:calc(${fmt(gap)} * var(--md-size))`);
      else c.lineStyle(flow.first, `padding-top:calc(${fmt(gap)} * var(--md-size))`);
    }
  }
}
