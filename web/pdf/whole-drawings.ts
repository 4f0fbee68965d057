// The paged layout breaks a page inside whatever element crosses the page's
// end, also inside a drawing, whose shapes may reach past its own box
// (sequence diagrams draw their lifelines long and let the drawing's frame
// cut them): the part past the break moves on as loose shapes without the
// drawing's styles and definitions, and the drawing shows as a bare box. A
// break that falls inside a drawing moves before it, so the drawing starts
// the next page whole (its height is capped to a page); on a page it opens,
// the break moves after it.

/** The outermost drawing (a diagram block, else the outermost svg) holding `node` within `root`. */
export function drawingAround(node: Node, root: Element): Element | null {
  let el: Element | null = node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
  let drawing: Element | null = null;
  while (el && el !== root && root.contains(el)) {
    if (el.classList.contains("md-mermaid")) return el;
    if (el.localName === "svg") drawing = el;
    el = el.parentElement;
  }
  return drawing;
}

/** True when nothing with content comes before `el` inside `root`. */
function opensRoot(el: Element, root: Element): boolean {
  for (let node: Node | null = el; node && node !== root; node = node.parentNode) {
    for (let before = node.previousSibling; before; before = before.previousSibling) {
      if (before.nodeType === Node.ELEMENT_NODE || (before.textContent ?? "").trim() !== "") return false;
    }
  }
  return true;
}

/** The drawing or its nearest ancestor inside `root` that has an element after it. */
function followedBox(el: Element, root: Element): Element | null {
  for (let box: Element | null = el; box && box !== root; box = box.parentElement) {
    if (box.nextElementSibling) return box;
  }
  return null;
}

/**
 * The overflow moved out of a drawing: it starts before the drawing, or after
 * it when the drawing opens the page (moving it on would leave the page empty
 * and never end). Answers undefined to keep the layout's own choice: the
 * break is not inside a drawing, or nothing follows the drawing.
 */
export function breakOutsideDrawing(overflow: Range | undefined, rendered: Element): Range | undefined {
  if (!overflow) return undefined; // asked after every check, also when nothing overflowed
  const { startContainer, startOffset } = overflow;
  const start =
    startContainer.nodeType === Node.ELEMENT_NODE ? (startContainer.childNodes[startOffset] ?? startContainer) : startContainer;
  const drawing = drawingAround(start, rendered);
  if (!drawing || drawing === start) return undefined;
  const moved = rendered.ownerDocument.createRange();
  const box = opensRoot(drawing, rendered) ? followedBox(drawing, rendered) : null;
  if (!opensRoot(drawing, rendered)) moved.setStartBefore(drawing);
  else if (box) moved.setStartAfter(box);
  else return undefined;
  moved.setEnd(overflow.endContainer, overflow.endOffset);
  return moved;
}

const COORDS = [
  ["x1", "x"],
  ["x2", "x"],
  ["y1", "y"],
  ["y2", "y"],
] as const;

/**
 * Ends every straight line of the drawing at its frame, where the frame cuts
 * it anyway: sequence diagrams draw their lifelines far past the drawing's
 * end, and the paged layout measures those lines, not the frame, when it
 * looks for the page's end.
 */
export function clampLinesToFrame(svg: SVGSVGElement): void {
  const box = svg.getAttribute("viewBox")?.trim().split(/[\s,]+/).map(Number);
  if (!box || box.length !== 4 || box.some((n) => !Number.isFinite(n))) return;
  const [x, y, w, h] = box;
  const range = { x: [x, x + w], y: [y, y + h] } as const;
  for (const line of Array.from(svg.querySelectorAll("line"))) {
    for (const [name, axis] of COORDS) {
      const value = Number(line.getAttribute(name));
      if (!line.hasAttribute(name) || !Number.isFinite(value)) continue;
      const [low, high] = range[axis];
      const kept = Math.min(high, Math.max(low, value));
      if (kept !== value) line.setAttribute(name, String(kept));
    }
  }
}
