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
} as const;

export function overflowsRight(rect: Pick<Edges, "right">, content: Pick<Edges, "right">): boolean {
  return rect.right > content.right + PAGE_CHECK_TOLERANCE;
}

export function overflowsBottom(rect: Pick<Edges, "bottom">, content: Pick<Edges, "bottom">): boolean {
  return rect.bottom > content.bottom + PAGE_CHECK_TOLERANCE;
}

/** The table message, or null when the table fits; `cells` are those of its first row. */
export function tableMessage(content: Edges, table: Edges, cells: readonly Edges[]): string | null {
  if (!overflowsRight(table, content)) return null;
  const cut = cells.filter((cell) => overflowsRight(cell, content)).length;
  return pageCheckText.tableCut(cut, cells.length);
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
