// Where the hover tools go beside a block: its horizontal extent (the boxes of
// what it shows, not its full width) and the middle of its first line of text.
import { horizontalExtent, toolsTop, type Box } from "./geometry";

// Parts of an editor that are chrome, not the block's content.
const CHROME = ".tq-tools, .tq-label, .tq-format";
const NO_TEXT = "svg, .tq-tools, .tq-label, .tq-format, .katex-mathml";

function firstLineBox(element: HTMLElement): Box | null {
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent?.trim()) continue;
    if (node.parentElement?.closest(NO_TEXT)) continue;
    const range = element.ownerDocument.createRange();
    range.selectNodeContents(node);
    const box = range.getClientRects()[0];
    if (box) return box;
  }
  return null;
}

export interface ToolsPlace {
  from: number;
  to: number;
  top: number;
}

export function placeTools(element: HTMLElement, article: HTMLElement): ToolsPlace | null {
  const origin = article.getBoundingClientRect();
  const boxes: Box[] = [element.getBoundingClientRect()];
  for (const child of Array.from(element.children)) {
    if (!child.matches(CHROME)) boxes.push(child.getBoundingClientRect());
  }
  for (const child of Array.from(element.querySelectorAll(".tq-figure .tq-view > *, :scope.tq-figure .tq-view > *"))) {
    boxes.push(child.getBoundingClientRect());
  }
  const extent = horizontalExtent(boxes, origin.left);
  if (!extent) return null;
  const own = element.getBoundingClientRect();
  const first = (element.firstElementChild as HTMLElement | null) ?? element;
  const lineHeight = parseFloat(getComputedStyle(first).lineHeight);
  const top = toolsTop(own, firstLineBox(element), lineHeight, origin.top);
  return { ...extent, top };
}
