// What the inspector says about a layout: the header's page count and the
// quick fixes that apply to the findings.
import type { PageFlag, PageLayout } from "../page-checks";
import type { PdfSettings } from "../settings";

export function pageCountText(layout: PageLayout | null, widthPt: number, heightPt: number): string {
  const pages = layout?.pages ?? 0;
  const orientation = widthPt > heightPt ? "Landscape" : "Portrait";
  return `${pages} ${pages === 1 ? "page" : "pages"} · ${orientation}`;
}

export type QuickFix =
  | { label: "Fit tables to the page"; patch: Partial<PdfSettings> }
  | { label: "Switch to landscape"; patch: Partial<PdfSettings> }
  | { label: "Load remote images"; remoteImages: true };

/** The quick fixes offered below the findings, in their fixed order. */
export function quickFixes(flags: readonly PageFlag[], settings: PdfSettings): QuickFix[] {
  const fixes: QuickFix[] = [];
  const table = flags.some((f) => f.kind === "table");
  if (table && settings.tables !== "fit") fixes.push({ label: "Fit tables to the page", patch: { tables: "fit" } });
  if (table && !settings.landscape) fixes.push({ label: "Switch to landscape", patch: { landscape: true } });
  if (flags.some((f) => f.message.startsWith("Remote image"))) {
    fixes.push({ label: "Load remote images", remoteImages: true });
  }
  return fixes;
}

/** The header while pages are laid out: the page being filled once the first is done. */
export function layingOutText(pagesDone: number): string {
  return pagesDone > 0 ? `Laying out page ${pagesDone + 1}…` : "Laying out pages…";
}
