// Page size and content box of the page setup, in points and CSS pixels.
import { PAGE_MARGINS, PAPER_SIZES, type PdfSettings } from "./settings";

export interface PageGeometry {
  widthPt: number;
  heightPt: number;
  marginPt: number;
  widthPx: number;
  heightPx: number;
  contentWidthPx: number;
  contentHeightPx: number;
}

/** CSS pixels per point: 96 per inch against 72. */
export function ptToPx(pt: number): number {
  return (pt * 96) / 72;
}

export function pageGeometryFor(settings: PdfSettings): PageGeometry {
  const paper = PAPER_SIZES[settings.paper] ?? PAPER_SIZES.a4;
  const marginPt = PAGE_MARGINS[settings.margin] ?? PAGE_MARGINS.normal;
  const widthPt = settings.landscape ? paper.height : paper.width;
  const heightPt = settings.landscape ? paper.width : paper.height;
  return {
    widthPt,
    heightPt,
    marginPt,
    widthPx: ptToPx(widthPt),
    heightPx: ptToPx(heightPt),
    contentWidthPx: ptToPx(widthPt - 2 * marginPt),
    contentHeightPx: ptToPx(heightPt - 2 * marginPt),
  };
}
