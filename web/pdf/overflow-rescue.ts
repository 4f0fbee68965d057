// The paged-media library ends a page where it finds the first content past
// the page's end: an element, or a word of a text node that runs on past it.
// A text node whose part past the end is only white space it cannot cut: in
// a code block the indentation that begins the next line is no word to it
// (it counts white space as part of words only right inside a `pre`, and
// code sits in a `code` inside it). It then stops looking and reports no
// overflow at all, so the page takes everything that follows into the
// columns right of it, which are never printed. Here, when the library finds
// no overflow where its own measure says the page overflows, the page is cut
// at the first character of text that lies past its end.

/** What the library's page layout exposes to its hooks, as used here. */
export interface OverflowMethods {
  gap: number;
  bounds: DOMRect;
  hasOverflow(rendered: Element, bounds: DOMRect): boolean;
  findOverflow(rendered: Element, bounds?: DOMRect, gap?: number): Range | undefined;
}

export interface PageEnd {
  /** Content starting at or right of this goes to the next page. */
  right: number;
  /** Content starting at or below this goes to the next page. */
  bottom: number;
}

export function pastEnd(rect: DOMRect, end: PageEnd): boolean {
  return (rect.width > 0 || rect.height > 0) && (Math.floor(rect.left) >= end.right || Math.floor(rect.top) >= end.bottom);
}

/** The first offset in `text` whose character lies past the page's end, or -1. */
function firstOffsetPast(text: Text, end: PageEnd): number {
  const range = text.ownerDocument.createRange();
  const length = text.data.length;
  for (let i = 0; i < length; i++) {
    range.setStart(text, i);
    range.setEnd(text, i + 1);
    for (const rect of Array.from(range.getClientRects())) if (pastEnd(rect, end)) return i;
  }
  return -1;
}

/** Where the rendered page content passes the page's end, cut at a character of text; undefined if no text does. */
export function textOverflow(rendered: Element, end: PageEnd): Range | undefined {
  const doc = rendered.ownerDocument;
  const walker = doc.createTreeWalker(rendered, NodeFilter.SHOW_TEXT);
  const probe = doc.createRange();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node as Text;
    if (text.data.length === 0) continue;
    probe.selectNodeContents(text);
    if (!Array.from(probe.getClientRects()).some((rect) => pastEnd(rect, end))) continue;
    const offset = firstOffsetPast(text, end);
    if (offset < 0) continue;
    const range = doc.createRange();
    if (offset === 0) range.setStartBefore(text);
    else range.setStart(text, offset);
    range.setEndAfter(rendered.lastChild!);
    return range;
  }
  return undefined;
}

/** Makes a page's layout cut at text past the page's end where the library finds no place to cut. */
export function rescueOverflow(layout: OverflowMethods): void {
  const find = layout.findOverflow;
  layout.findOverflow = function (this: OverflowMethods, rendered, bounds, gap = this.gap): Range | undefined {
    const found = find.call(this, rendered, bounds, gap);
    const box = bounds ?? this.bounds;
    if (found || !this.hasOverflow(rendered, box)) return found;
    // The library's own end of the page.
    return textOverflow(rendered, { right: Math.round(box.right + gap), bottom: Math.round(box.bottom) });
  };
}
