// The page checks over the laid-out pages in the page container.
import {
  blockedMessage,
  diagramMessage,
  overflowsBottom,
  overflowsRight,
  pageCheckText,
  parseLine,
  tableMessage,
  type PageFlag,
  type PageFlagKind,
} from "./page-checks";

/** The `data-line` of the nearest element with one, the element itself included. */
export function sourceLineOf(element: Element): number | null {
  const holder = element.closest("[data-line]");
  return holder ? parseLine(holder.getAttribute("data-line")) : null;
}

function viewBoxWidth(svg: Element): number {
  const box = (svg as SVGSVGElement).viewBox?.baseVal;
  return box ? box.width : 0;
}

// The order of the checks within a page, by the kind of what they find.
const KIND_ORDER: Record<PageFlagKind, number> = { table: 0, diagram: 1, image: 2, math: 3, code: 4, block: 5 };

function flagger(flags: PageFlag[], page: number) {
  return (element: Element, kind: PageFlagKind, message: string) =>
    flags.push({ page, line: sourceLineOf(element), kind, message });
}

/**
 * What one page cuts off across or below: tables, diagrams, equations and
 * code. It measures only this page, so it runs as soon as the page is laid
 * out, while the page is still unzoomed.
 */
export function checkPageGeometry(page: Element, pageNumber: number): PageFlag[] {
  const flags: PageFlag[] = [];
  const box = page.querySelector(".pagedjs_page_content");
  if (!box) return flags;
  const content = box.getBoundingClientRect();
  const flag = flagger(flags, pageNumber);
  for (const table of page.querySelectorAll("table")) {
    const row = table.querySelector("tr");
    const cells = row ? Array.from(row.children).filter((c) => c.tagName === "TD" || c.tagName === "TH") : [];
    const message = tableMessage(
      content,
      table.getBoundingClientRect(),
      cells.map((c) => c.getBoundingClientRect()),
    );
    if (message) flag(table, "table", message);
  }
  for (const svg of page.querySelectorAll(".md-mermaid svg")) {
    const message = diagramMessage(content, svg.getBoundingClientRect(), viewBoxWidth(svg));
    if (message) flag(svg, "diagram", message);
  }
  for (const math of page.querySelectorAll(".katex-display > .katex")) {
    if (overflowsRight(math.getBoundingClientRect(), content)) flag(math, "math", pageCheckText.equation);
  }
  for (const code of page.querySelectorAll("pre.md-code")) {
    if (overflowsRight(code.getBoundingClientRect(), content)) flag(code, "code", pageCheckText.code);
  }
  // Whatever the page cannot break (a box of a fixed height taller than a
  // page) runs past the page's end; said once per block, unless a finding
  // above already names it.
  const named = new Set(flags.map((f) => f.line));
  for (const block of page.querySelectorAll(".md-block")) {
    if (named.has(sourceLineOf(block))) continue;
    if (overflowsBottom(block.getBoundingClientRect(), content)) flag(block, "block", pageCheckText.blockCut);
  }
  return flags;
}

/** The images one page shows as placeholders or blanks; read from the page alone, without measuring. */
export function checkPageMedia(page: Element, pageNumber: number): PageFlag[] {
  const flags: PageFlag[] = [];
  if (!page.querySelector(".pagedjs_page_content")) return flags;
  const flag = flagger(flags, pageNumber);
  for (const placeholder of page.querySelectorAll(".md-blocked")) {
    flag(placeholder, "image", blockedMessage(placeholder.getAttribute("data-blocked")));
  }
  for (const img of page.querySelectorAll("img")) {
    if (img.complete && img.naturalWidth === 0) flag(img, "image", pageCheckText.blankImage);
  }
  return flags;
}

/** One page's findings in the order of the checks. */
export function mergePageFlags(geometry: readonly PageFlag[], media: readonly PageFlag[]): PageFlag[] {
  // The sort is stable, so each check keeps the document order of its finds.
  return [...geometry, ...media].sort((a, b) => KIND_ORDER[a.kind] - KIND_ORDER[b.kind]);
}

/** Every finding on the container's pages, page by page. */
export function checkPages(container: ParentNode): PageFlag[] {
  const pages = Array.from(container.querySelectorAll(".pagedjs_page"));
  return pages.flatMap((page, index) =>
    mergePageFlags(checkPageGeometry(page, index + 1), checkPageMedia(page, index + 1)),
  );
}
