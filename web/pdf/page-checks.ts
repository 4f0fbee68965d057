// What a laid-out page cuts off, decided from on-screen rectangles alone so
// the rules are tested without a browser. The DOM walk is in checks.ts.

export type PageFlagKind = "table" | "diagram" | "image" | "math" | "code" | "block";

export interface PageFlag {
  /** 1-based page number. */
  page: number;
  /** First source line of the block holding the element, or null. */
  line: number | null;
  kind: PageFlagKind;
  message: string;
}

export interface PageLayout {
  pages: number;
  flags: PageFlag[];
}

/** The part of a bounding rectangle the checks read. */
export interface Edges {
  right: number;
  bottom: number;
  width: number;
}

/** One box of an element as drawn: its whole rectangle, or one fragment of it. */
export interface Fragment extends Edges {
  left: number;
}

/** On-screen pixels an element may pass the content box before it counts as cut. */
export const PAGE_CHECK_TOLERANCE = 1.5;
/** A diagram shown below this share of its drawn width has labels too small to read. */
export const DIAGRAM_MIN_SCALE = 0.55;

export const pageCheckText = {
  tableCut: (k: number, n: number) => `Table is wider than the page: ${k} of ${n} columns are cut off.`,
  diagramTooBig: "Diagram does not fit on the page.",
  diagramSplit: "Diagram is broken across pages, so it does not draw whole.",
  diagramShrunk: (p: number) => `Diagram is shrunk to ${p}% to fit. Its labels may be too small to read.`,
  remoteImage: "Remote image is not loaded, so the PDF shows a placeholder.",
  missingImage: "Image file was not found, so the PDF shows a placeholder.",
  failedImage: "Image could not be loaded, so the PDF shows a placeholder.",
  blankImage: "Image could not be loaded and will be blank.",
  equation: "Equation is wider than the page.",
  code: "Code block is wider than the page.",
  blockCut: "Content is taller than the page, so the part past its end is cut off.",
  runOn: "Content did not fit on the page and is missing from the PDF.",
} as const;

export function overflowsRight(rect: Pick<Edges, "right">, content: Pick<Edges, "right">): boolean {
  return rect.right > content.right + PAGE_CHECK_TOLERANCE;
}

export function overflowsBottom(rect: Pick<Edges, "bottom">, content: Pick<Edges, "bottom">): boolean {
  return rect.bottom > content.bottom + PAGE_CHECK_TOLERANCE;
}

/**
 * The part of an element drawn on the page, from its fragments in order.
 * The page lays its content out in columns one page wide, and whatever it
 * could not hold runs on into columns to its right, off the page (the
 * trailing space of a block split across pages, the rest of a split
 * table): the element's bounding box spans those columns. A fragment that
 * begins past the page's right edge is such a run-on, and so is an element
 * whose first fragment does (null) — unless `begunOnPage` says the element
 * is known to begin on the page, as a cell of a row on it does: a column of
 * a table wider than the page begins past its edge yet is drawn there, cut.
 */
export function extentOnPage(fragments: readonly Fragment[], content: Pick<Edges, "right">, begunOnPage = false): Fragment | null {
  if (fragments.length === 0 || (!begunOnPage && beginsPastPage(fragments, content))) return null;
  let { left, right, bottom } = fragments[0];
  for (const f of fragments.slice(1)) {
    if (f.left >= content.right) continue;
    left = Math.min(left, f.left);
    right = Math.max(right, f.right);
    bottom = Math.max(bottom, f.bottom);
  }
  return { left, right, bottom, width: right - left };
}

/** Whether an element begins past the page's right edge: what the page could not hold, left off it. */
export function beginsPastPage(fragments: readonly Fragment[], content: Pick<Edges, "right">): boolean {
  return fragments.length > 0 && fragments[0].left >= content.right;
}

/**
 * The table message, or null when no column is cut; `cells` are those of
 * its first row. A table is wider than the page only where a column passes
 * the page's edge by the tolerance: the table's own edge past it alone (a
 * border) cuts nothing a reader loses.
 */
export function tableMessage(content: Edges, cells: readonly Edges[]): string | null {
  const cut = cells.filter((cell) => overflowsRight(cell, content)).length;
  return cut > 0 ? pageCheckText.tableCut(cut, cells.length) : null;
}

/** The diagram message, or null; `viewBoxWidth` is the drawing's own width (0 when it has none). */
export function diagramMessage(content: Edges, drawing: Edges, viewBoxWidth: number): string | null {
  if (overflowsRight(drawing, content) || overflowsBottom(drawing, content)) return pageCheckText.diagramTooBig;
  if (viewBoxWidth > 0) {
    const scale = drawing.width / viewBoxWidth;
    if (scale < DIAGRAM_MIN_SCALE) return pageCheckText.diagramShrunk(Math.round(scale * 100));
  }
  return null;
}

/** The placeholder message for a blocked image by its `data-blocked` value. */
export function blockedMessage(blocked: string | null): string {
  if (blocked === "remote") return pageCheckText.remoteImage;
  return blocked === "failed" ? pageCheckText.failedImage : pageCheckText.missingImage;
}

/** A data-line attribute value as a line number, or null when it is not one. */
export function parseLine(value: string | null): number | null {
  if (value === null || value.trim() === "") return null;
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}
