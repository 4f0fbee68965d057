// Whether a right-click falls on the text a person has selected: there the
// selection's own menu (copy and the like) is wanted; anywhere else the
// selection is incidental and the document menu opens.

interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** True when the point lies in one of the boxes (edges included). */
export function pointInBoxes(boxes: Iterable<Box>, x: number, y: number): boolean {
  for (const b of boxes) {
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return true;
  }
  return false;
}

/** True when the selection is not empty and the viewport point is on its text. */
export function pointOnSelection(selection: Selection | null, x: number, y: number): boolean {
  if (!selection || selection.isCollapsed) return false;
  for (let i = 0; i < selection.rangeCount; i++) {
    const range = selection.getRangeAt(i);
    if (!range.collapsed && pointInBoxes(Array.from(range.getClientRects()), x, y)) return true;
  }
  return false;
}
