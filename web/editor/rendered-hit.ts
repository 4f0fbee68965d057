// The character a press lands on in a rendered block, taken while the block
// is still drawn as rendered: its offset in the block's text. The editor
// that opens in the block's place maps it to its own text, however it lays
// its lines out (see rendered-offset.ts).

/** The pressed character: its offset in the rendered text of the block (or of one table cell). */
export interface RenderedHit {
  text: string;
  offset: number;
  /** The pressed cell of a table: row 0 is the header row. */
  cell?: { row: number; column: number };
}

interface CaretPositionLike {
  offsetNode: Node;
  offset: number;
}
type PointDocument = Document & {
  caretPositionFromPoint?: (x: number, y: number) => CaretPositionLike | null;
  caretRangeFromPoint?: (x: number, y: number) => Range | null;
};

/** The DOM position under a viewport point, by whichever caret-from-point call the page has. */
export function domPointAt(doc: Document, x: number, y: number): { node: Node; offset: number } | null {
  const d = doc as PointDocument;
  try {
    if (typeof d.caretPositionFromPoint === "function") {
      const hit = d.caretPositionFromPoint(x, y);
      return hit ? { node: hit.offsetNode, offset: hit.offset } : null;
    }
    if (typeof d.caretRangeFromPoint === "function") {
      const range = d.caretRangeFromPoint(x, y);
      return range ? { node: range.startContainer, offset: range.startOffset } : null;
    }
  } catch {
    // a point the page cannot answer for
  }
  return null;
}

const clamp = (v: number, lo: number, hi: number) => (hi < lo ? v : Math.min(Math.max(v, lo), hi));

/**
 * The character under a viewport point in a rendered block; a point beside
 * the block counts at the nearest point inside it. `scope` narrows the text
 * to one part of the block (a footnote's paragraph). Null when no text of
 * the block is found there.
 */
export function renderedHitAt(block: Element, x: number, y: number, scope: Element = block): RenderedHit | null {
  const box = scope.getBoundingClientRect();
  const at = domPointAt(block.ownerDocument, clamp(x, box.left + 1, box.right - 1), clamp(y, box.top + 1, box.bottom - 1));
  if (!at || !scope.contains(at.node)) return null;
  const within = at.node instanceof Element ? at.node : at.node.parentElement;
  const cellElement = within?.closest("td, th");
  let cell: RenderedHit["cell"];
  let region = scope;
  if (cellElement && scope.contains(cellElement)) {
    const row = cellElement.parentElement;
    const table = cellElement.closest("table");
    if (row && table) {
      cell = { row: Array.from(table.rows).indexOf(row as HTMLTableRowElement), column: Array.from(row.children).indexOf(cellElement) };
      region = cellElement;
    }
  }
  return measured(region, at.node, at.offset, cell);
}

// Text the reader never sees: the formula engine's copy of each formula for screen readers.
const UNSEEN = ".katex-mathml";

/** The region's visible text and the offset of (node, offset) in it. */
function measured(region: Element, node: Node, offset: number, cell: RenderedHit["cell"]): RenderedHit | null {
  const range = region.ownerDocument.createRange();
  range.setStart(region, 0);
  try {
    range.setEnd(node, offset);
  } catch {
    return null;
  }
  let text = "";
  let at = -1;
  const walker = region.ownerDocument.createTreeWalker(region, NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => (n.parentElement?.closest(UNSEEN) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const data = n.nodeValue ?? "";
    if (at < 0) {
      if (n === node) at = text.length + offset;
      else if (range.comparePoint(n, data.length) !== 0) at = text.length;
    }
    text += data;
  }
  return { text, offset: at < 0 ? text.length : at, ...(cell ? { cell } : {}) };
}
