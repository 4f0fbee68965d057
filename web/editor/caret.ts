import { EditorSelection } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { domPointAt, type RenderedHit } from "./rendered-hit";
import { sourceOffset, type HiddenRange } from "./rendered-offset";

/** A viewport point in CSS pixels (the pointer position of a click). */
export interface CaretPoint {
  x: number;
  y: number;
  /**
   * The top left corner of the pressed block at the time of the press. The
   * page may move before the editor opens (the editor closed above it is
   * drawn again at another height), so the point is taken relative to it.
   * Only a rough guide: the editor's box need not stand where the rendered
   * block's did (a rendered block keeps its first element's top margin
   * inside its box, an editor's wrapper outside), nor its lines either.
   */
  from?: { left: number; top: number };
  /**
   * The pressed character of the rendered block, taken before the editor
   * opened. It decides the position whenever the editor's text can be
   * matched with it; the coordinates serve only when it cannot.
   */
  rendered?: RenderedHit;
}

/** Where an editor puts its caret when it opens. */
export type CaretTarget = "start" | "end" | "all" | number | CaretPoint;

/** Moves a caret position, e.g. out of syntax the live editors hide. */
export type PositionMap = (pos: number, view: EditorView) => number;

export function isCaretPoint(target: CaretTarget): target is CaretPoint {
  return typeof target === "object" && target !== null;
}

/** Position for the non-point targets; points start from the text length too. */
export function defaultCaretPos(target: CaretTarget, length: number): number {
  if (target === "start") return 0;
  if (typeof target === "number") return Math.max(0, Math.min(Math.floor(target), length));
  return length;
}

/**
 * The point moved along with its block (see `CaretPoint.from`) and, when it
 * lies beside the text (a click in the margin), onto the nearest line end.
 */
export function pointInEditor(view: EditorView, point: CaretPoint): CaretPoint {
  let { x, y } = point;
  if (point.from) {
    const block = (view.dom.closest(".tq-block") ?? view.dom).getBoundingClientRect();
    x += block.left - point.from.left;
    y += block.top - point.from.top;
  }
  const content = view.contentDOM.getBoundingClientRect();
  if (content.width > 2) x = Math.min(Math.max(x, content.left + 1), content.right - 1);
  return { x, y };
}

/** The ranges of the editor's text it does not show (its atomic ranges: hidden syntax, widgets). */
export function hiddenRanges(view: EditorView): HiddenRange[] {
  const ranges: HiddenRange[] = [];
  const length = view.state.doc.length;
  for (const source of view.state.facet(EditorView.atomicRanges)) {
    source(view).between(0, length, (from, to) => {
      if (to > from) ranges.push([from, to]);
    });
  }
  return ranges;
}

/** The document position a point stands for, or null when none is found. */
export function posFromPoint(view: EditorView, target: CaretPoint): number | null {
  if (target.rendered) {
    const { text, offset } = target.rendered;
    const pos = sourceOffset(text, offset, view.state.doc.toString(), hiddenRanges(view));
    if (pos !== null) return pos;
  }
  const point = pointInEditor(view, target);
  const hit = domPointAt(view.dom.ownerDocument, point.x, point.y);
  if (hit && view.contentDOM.contains(hit.node)) {
    try {
      return view.posAtDOM(hit.node, hit.offset);
    } catch {
      // fall through to the editor's own hit test
    }
  }
  return view.posAtCoords({ x: point.x, y: point.y });
}

/**
 * Puts the caret, focuses the editor and, unless the target is a point the
 * user just clicked, scrolls the caret into view with some room around it.
 */
export function placeCaret(view: EditorView, target: CaretTarget, map?: PositionMap): void {
  const length = view.state.doc.length;
  let pos = defaultCaretPos(target, length);
  if (isCaretPoint(target)) {
    const hit = posFromPoint(view, target);
    if (hit !== null) pos = hit;
  }
  if (map) pos = Math.max(0, Math.min(map(pos, view), length));
  const selection =
    target === "all" ? EditorSelection.single(pos, 0) : EditorSelection.cursor(pos);
  view.dispatch({ selection });
  view.focus();
  if (!isCaretPoint(target)) {
    view.dispatch({
      effects: EditorView.scrollIntoView(pos, { y: "nearest", x: "nearest", yMargin: 80, xMargin: 80 }),
    });
  }
}

/**
 * True when the caret is at the text's edge in that direction, or stands at
 * the same screen spot as the edge (only hidden syntax lies between them).
 */
export function caretAtEdge(view: EditorView, direction: -1 | 1): boolean {
  const head = view.state.selection.main.head;
  const edge = direction < 0 ? 0 : view.state.doc.length;
  if (head === edge) return true;
  const a = view.coordsAtPos(head);
  const b = view.coordsAtPos(edge);
  if (!a || !b) return false;
  return Math.abs(a.left - b.left) < 1 && Math.abs(a.top - b.top) < 1;
}
