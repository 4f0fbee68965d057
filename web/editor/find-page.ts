// Matches of a query in the drawn blocks, as DOM ranges, for marking them
// and showing the current one: the count comes from the page's text
// (find-text.ts). The parts left out are those page-text.ts leaves out of a
// block's HTML, so a drawn block gives the same text as its HTML; the inside
// of a closed disclosure counts, as its text is part of the document.
import { foldCase } from "./find-source";
import { SKIP_SELECTOR } from "./page-text";

const CLOSED = "details:not([open])";

/** The text nodes of one element the page shows as text, with their offsets in the joined text. */
export function blockText(block: Element): { text: string; nodes: { node: Text; start: number }[] } {
  const nodes: { node: Text; start: number }[] = [];
  const walker = block.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  let text = "";
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const parent = n.parentElement;
    const left = parent?.closest(SKIP_SELECTOR);
    if (!parent || (left && block.contains(left))) continue;
    const value = n.nodeValue ?? "";
    if (!value) continue;
    nodes.push({ node: n as Text, start: text.length });
    text += value;
  }
  return { text, nodes };
}

/** The scope a place's matches show in: the block, or one footnote item of the footnotes block. */
export function placeScope(block: Element, footnote: number): Element | null {
  if (footnote < 0) return block;
  return block.querySelectorAll("li.footnote-item")[footnote] ?? null;
}

/** The matches of the (unfolded) query shown in `scope`, in order, at most `limit`. */
export function scopeMatches(scope: Element, query: string, limit = Infinity): Range[] {
  if (!query || limit <= 0) return [];
  const q = foldCase(query);
  const { text, nodes } = blockText(scope);
  const folded = foldCase(text);
  const out: Range[] = [];
  for (let at = folded.indexOf(q); at !== -1 && out.length < limit; at = folded.indexOf(q, at + q.length)) {
    const end = at + q.length;
    const first = lastAtOrBefore(nodes, at);
    const last = lastBefore(nodes, end);
    const range = scope.ownerDocument.createRange();
    range.setStart(first.node, at - first.start);
    range.setEnd(last.node, end - last.start);
    out.push(range);
  }
  return out;
}

/** Opens the closed disclosures around a node, so what is found in them is seen. */
export function openAround(node: Node): void {
  for (let d = node.parentElement?.closest(CLOSED); d; d = d.parentElement?.closest(CLOSED)) (d as HTMLDetailsElement).open = true;
}

/**
 * The rendered blocks of the page that lie within `margin` px of the view
 * of `scroller`, in order. Chunks are measured first, so blocks of chunks
 * far away (which the browser skips laying out) are never measured.
 */
export function blocksNearView(article: Element, scroller: Element, margin: number): HTMLElement[] {
  const view = scroller.getBoundingClientRect();
  const top = view.top - margin;
  const bottom = view.bottom + margin;
  const near = (el: Element) => {
    const r = el.getBoundingClientRect();
    return r.bottom >= top && r.top <= bottom;
  };
  const block = (el: Element) => el.classList.contains("tq-block") && !el.classList.contains("tq-edit") && el.hasAttribute("data-line");
  const out: HTMLElement[] = [];
  for (let c = article.firstElementChild; c; c = c.nextElementSibling) {
    if (c.classList.contains("tq-chunk")) {
      if (c.hasAttribute("data-parked") || !near(c)) continue;
      for (let b = c.firstElementChild; b; b = b.nextElementSibling) {
        if (block(b) && near(b)) out.push(b as HTMLElement);
      }
    } else if (block(c) && near(c)) out.push(c as HTMLElement);
  }
  return out;
}

function lastAtOrBefore(nodes: { node: Text; start: number }[], offset: number) {
  let lo = 0;
  let hi = nodes.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (nodes[mid].start <= offset) lo = mid;
    else hi = mid - 1;
  }
  return nodes[lo];
}

function lastBefore(nodes: { node: Text; start: number }[], offset: number) {
  let lo = 0;
  let hi = nodes.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (nodes[mid].start < offset) lo = mid;
    else hi = mid - 1;
  }
  return nodes[lo];
}
