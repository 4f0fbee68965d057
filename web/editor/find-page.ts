// Matches of a query in the rendered document: the text a reader sees in
// each block, as DOM ranges. Text the page does not show (formula sources
// kept for screen readers, drawings, buttons, tool rows, anything hidden by
// the stylesheet) is left out, so nothing is counted twice.
import { pageBlocks } from "./page-blocks";

export interface PageMatch {
  range: Range;
  /** data-line of the block the match lies in. */
  line: number;
  /** Index of the footnote item it lies in (footnotes block), else -1. */
  footnote: number;
}

// Stand-ins for media (their note repeats the image's description) are not document text either.
const SKIP = ".katex-mathml, svg, button, .tq-tools, .tq-label, .md-blocked, script, style, [aria-hidden='true']";

function shown(element: Element, cache: Map<Element, boolean>): boolean {
  let known = cache.get(element);
  if (known === undefined) {
    const check = (element as HTMLElement).checkVisibility;
    known =
      typeof check === "function"
        ? check.call(element, { visibilityProperty: true } as CheckVisibilityOptions)
        : element.getClientRects().length > 0;
    cache.set(element, known);
  }
  return known;
}

/** The visible text nodes of one block element, with their offsets in the joined text. */
export function blockText(block: Element): { text: string; nodes: { node: Text; start: number }[] } {
  const nodes: { node: Text; start: number }[] = [];
  const cache = new Map<Element, boolean>();
  const walker = block.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  let text = "";
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const parent = n.parentElement;
    if (!parent || parent.closest(SKIP) || !shown(parent, cache)) continue;
    const value = n.nodeValue ?? "";
    if (!value) continue;
    nodes.push({ node: n as Text, start: text.length });
    text += value;
  }
  return { text, nodes };
}

/** Every match of the query in the article's rendered blocks, in order. */
export function findOnPage(article: Element, query: string): PageMatch[] {
  if (!query) return [];
  const q = query.toLowerCase();
  const out: PageMatch[] = [];
  for (const block of pageBlocks(article)) {
    if (block.classList.contains("tq-edit")) continue;
    const lineAttr = block.getAttribute("data-line");
    if (lineAttr === null) continue;
    const line = Number(lineAttr);
    const { text, nodes } = blockText(block);
    const lower = text.toLowerCase();
    const items = block.getAttribute("data-kind") === "footnotes" ? Array.from(block.querySelectorAll("li.footnote-item")) : [];
    let at = lower.indexOf(q);
    while (at !== -1) {
      const end = at + q.length;
      const first = lastAtOrBefore(nodes, at);
      const last = lastBefore(nodes, end);
      const range = block.ownerDocument.createRange();
      range.setStart(first.node, at - first.start);
      range.setEnd(last.node, end - last.start);
      const footnote = items.length ? items.findIndex((li) => li.contains(first.node)) : -1;
      out.push({ range, line, footnote });
      at = lower.indexOf(q, end);
    }
  }
  return out;
}

function lastAtOrBefore(nodes: { node: Text; start: number }[], offset: number) {
  let pick = nodes[0];
  for (const n of nodes) if (n.start <= offset) pick = n;
  return pick;
}

function lastBefore(nodes: { node: Text; start: number }[], offset: number) {
  let pick = nodes[0];
  for (const n of nodes) if (n.start < offset) pick = n;
  return pick;
}
