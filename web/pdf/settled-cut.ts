// A page's end is found while more content follows it on the page; once the
// paginator has taken that content off, the engine lays out what is left
// anew, and the last of it may no longer fit: a table's last row must share
// its column with the table's bottom edge, so the row the page ended after
// moved past the page's end, where it is never printed, and the next page
// began after it. Here, once a page's end is taken, a page that still has
// text past its end is ended again, before that text.
import { pastEnd, type PageEnd } from "./overflow-rescue";

type FindBreakToken = (rendered: Element, source: Element, bounds: DOMRect, prevBreakToken: unknown, extract?: boolean) => unknown;

/** What the library's page layout exposes to its hooks, as used here. */
export interface SettledCutMethods {
  gap: number;
  bounds: DOMRect;
  findBreakToken: FindBreakToken;
}

/** Page ends taken again at most, one after the other. */
const MAX_RECUTS = 3;

/**
 * Whether text other than white space lies past the page's end. The run
 * past the end follows the page's content in document order, so the walk
 * goes back from the last text and stops at the first drawn on the page.
 */
export function textPastEnd(rendered: Element, end: PageEnd): boolean {
  const doc = rendered.ownerDocument;
  const walker = doc.createTreeWalker(rendered, NodeFilter.SHOW_TEXT);
  const range = doc.createRange();
  let node: Node | null = rendered;
  while (node.lastChild) node = node.lastChild;
  walker.currentNode = node;
  for (let text = node.nodeType === Node.TEXT_NODE ? node : walker.previousNode(); text; text = walker.previousNode()) {
    const data = (text as Text).data;
    if (!/\S/.test(data)) continue;
    range.selectNodeContents(text);
    const rects = Array.from(range.getClientRects()).filter((r) => r.width > 0 || r.height > 0);
    if (rects.length === 0) continue;
    if (!rects.some((r) => pastEnd(r, end))) return false;
    for (let i = 0; i < data.length; i++) {
      if (!/\S/.test(data[i])) continue;
      range.setStart(text, i);
      range.setEnd(text, i + 1);
      if (Array.from(range.getClientRects()).some((r) => pastEnd(r, end))) return true;
    }
    return false;
  }
  return false;
}

/** Makes a page's layout end the page again while text lies past the end it took. */
export function keepCutSettled(layout: SettledCutMethods): void {
  const find = layout.findBreakToken;
  layout.findBreakToken = function (this: SettledCutMethods, rendered, source, bounds = this.bounds, prevBreakToken, extract = true): unknown {
    let token = find.call(this, rendered, source, bounds, prevBreakToken, extract);
    if (!extract) return token;
    const end = { right: Math.round(bounds.right + this.gap), bottom: Math.round(bounds.bottom) };
    for (let i = 0; token && i < MAX_RECUTS && textPastEnd(rendered, end); i++) {
      const again = find.call(this, rendered, source, bounds, prevBreakToken, extract);
      // The library answers the page's first token when nothing would stay; the page keeps what it has.
      if (!again || again === prevBreakToken || (again as { equals?: (t: unknown) => boolean }).equals?.(prevBreakToken)) break;
      token = again;
    }
    return token;
  };
}
