// The page checks over the laid-out pages in the page container.
import {
  beginsPastPage,
  blockedMessage,
  diagramMessage,
  extentOnPage,
  overflowsBottom,
  overflowsRight,
  pageCheckText,
  parseLine,
  tableMessage,
  type Fragment,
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

export function checkPages(container: ParentNode): PageFlag[] {
  return Array.from(container.querySelectorAll(".pagedjs_page")).flatMap((page, index) => checkPage(page, index));
}

/** The findings of one laid-out page, the `index`th (0-based). */
export function checkPage(page: Element, index: number): PageFlag[] {
  const flags: PageFlag[] = [];
  const box = page.querySelector(".pagedjs_page_content");
  if (!box) return flags;
  const content = box.getBoundingClientRect();
  // Each element as drawn on the page, without what ran past the page's end.
  const onPage = (element: Element, begunOnPage = false): Fragment | null =>
    extentOnPage(Array.from(element.getClientRects()), content, begunOnPage);
  const flag = (element: Element, kind: PageFlagKind, message: string) =>
    flags.push({ page: index + 1, line: sourceLineOf(element), kind, message });

  for (const table of page.querySelectorAll("table")) {
    const row = table.querySelector("tr");
    const cells = row ? Array.from(row.children).filter((c) => c.tagName === "TD" || c.tagName === "TH") : [];
    // A first row past the page's edge ran on past the page's end.
    if (!row || !onPage(row)) continue;
    const drawn = cells.map((cell) => onPage(cell, true)).filter((cell) => cell !== null);
    const message = tableMessage(content, drawn);
    if (message) flag(table, "table", message);
  }
  for (const svg of page.querySelectorAll(".md-mermaid svg")) {
    // A drawing the layout broke apart keeps its styles and definitions on
    // one side only and draws as a bare box.
    const split = svg.hasAttribute("data-split-to") || svg.hasAttribute("data-split-from");
    const drawn = onPage(svg);
    const message = split ? pageCheckText.diagramSplit : drawn && diagramMessage(content, drawn, viewBoxWidth(svg));
    if (message) flag(svg, "diagram", message);
  }
  for (const placeholder of page.querySelectorAll(".md-blocked")) {
    flag(placeholder, "image", blockedMessage(placeholder.getAttribute("data-blocked")));
  }
  for (const img of page.querySelectorAll("img")) {
    if (img.complete && img.naturalWidth === 0) flag(img, "image", pageCheckText.blankImage);
  }
  for (const math of page.querySelectorAll(".katex-display > .katex")) {
    const drawn = onPage(math);
    if (drawn && overflowsRight(drawn, content)) flag(math, "math", pageCheckText.equation);
  }
  for (const code of page.querySelectorAll("pre.md-code")) {
    const drawn = onPage(code);
    if (drawn && overflowsRight(drawn, content)) flag(code, "code", pageCheckText.code);
  }
  // Whatever the page cannot break (a box of a fixed height taller than a
  // page) runs past the page's end; said once per block, unless a finding
  // above already names it.
  const named = new Set(flags.filter((f) => f.page === index + 1).map((f) => f.line));
  let leftOff = false;
  for (const block of page.querySelectorAll(".md-block")) {
    if (named.has(sourceLineOf(block))) continue;
    // Blocks the paginator left past the page's end are printed nowhere; said once, at the first.
    if (beginsPastPage(Array.from(block.getClientRects()), content)) {
      if (!leftOff) flag(block, "block", pageCheckText.runOn);
      leftOff = true;
      continue;
    }
    if (overflowsBottom(block.getBoundingClientRect(), content)) flag(block, "block", pageCheckText.blockCut);
  }
  return flags;
}
