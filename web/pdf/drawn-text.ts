// The safety net under the paged layout: the text drawn inside the pages'
// content boxes, block by block, against the text of the laid-out article.
// Whatever the paginator left past a page's end (in the columns right of it,
// never printed) or never placed at all is text a block lacks on the pages;
// the first such block of a page is reported there, unless a finding on the
// same block already names what it cuts off.
import { PAGE_CHECK_TOLERANCE, pageCheckText, parseLine, type PageFlag } from "./page-checks";
import { firstMissing, squeezeText } from "./text-coverage";

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

function within(rect: Box, box: Box): boolean {
  const t = PAGE_CHECK_TOLERANCE;
  return rect.left >= box.left - t && rect.right <= box.right + t && rect.top >= box.top - t && rect.bottom <= box.bottom + t;
}

function meets(rect: Box, box: Box): boolean {
  return rect.right > box.left && rect.left < box.right && rect.bottom > box.top && rect.top < box.bottom;
}

/** The characters of `text` drawn in `box`; text that is not rendered at all (no boxes) counts as drawn. */
function drawnCharacters(text: Text, box: Box): string {
  const range = text.ownerDocument.createRange();
  range.selectNodeContents(text);
  const rects = Array.from(range.getClientRects());
  if (rects.length === 0 || rects.every((r) => within(r, box))) return text.data;
  if (!rects.some((r) => meets(r, box))) return "";
  let out = "";
  for (let i = 0; i < text.data.length; i++) {
    if (/\s/.test(text.data[i])) continue;
    range.setStart(text, i);
    range.setEnd(text, i + 1);
    const glyphs = Array.from(range.getClientRects());
    if (glyphs.length === 0 || glyphs.some((r) => meets(r, box))) out += text.data[i];
  }
  return out;
}

// Whether an element's content stays within its own box (an inline one's is its line boxes).
function holdsItsContent(element: Element): boolean {
  return element.clientWidth === 0 || (element.scrollWidth <= element.clientWidth + 1 && element.scrollHeight <= element.clientHeight + 1);
}

/** The text of `node` drawn in `box`: whole for an element inside it with its content, else part by part. */
function drawnText(node: Node, box: Box): string {
  if (node.nodeType === Node.TEXT_NODE) return drawnCharacters(node as Text, box);
  if (node.nodeType !== Node.ELEMENT_NODE) return "";
  const element = node as Element;
  // A table that runs past the page's end repeats its header row there, and
  // the engine reports the header where it repeats it; it is drawn where the table begins.
  if (element.tagName === "THEAD") {
    const first = element.closest("table")?.getClientRects()[0];
    if (first && meets(first, box)) return element.textContent ?? "";
  }
  const rect = element.getBoundingClientRect();
  if ((rect.width > 0 || rect.height > 0) && within(rect, box) && holdsItsContent(element)) return element.textContent ?? "";
  let out = "";
  for (let child = node.firstChild; child; child = child.nextSibling) out += drawnText(child, box);
  return out;
}

interface Fragment {
  page: number;
  /** The fragment's text on the page, squeezed, and the part of it drawn in the content box. */
  text: string;
  drawn: string;
}

/** The text drawn on each page, kept block by block as the pages are checked. */
export class DrawnText {
  private readonly fragments = new Map<string, Fragment[]>();

  /** Notes the blocks of one laid-out page, the `index`th (0-based). */
  notePage(page: Element, index: number): void {
    const content = page.querySelector(".pagedjs_page_content");
    if (!content) return;
    const box = content.getBoundingClientRect();
    for (const block of content.querySelectorAll(".md-block[data-ref]")) {
      const ref = block.getAttribute("data-ref")!;
      const text = squeezeText(block.textContent ?? "");
      const fragment = { page: index + 1, text, drawn: squeezeText(drawnText(block, box)) };
      const list = this.fragments.get(ref);
      if (list) list.push(fragment);
      else this.fragments.set(ref, [fragment]);
    }
  }

  /**
   * One finding for each page where a block of `article` (the content as
   * laid out) first lacks text, leaving out blocks that `flags` name.
   */
  lostFlags(article: Element, flags: readonly PageFlag[]): PageFlag[] {
    const named = new Set(flags.map((f) => f.line));
    const said = new Set(flags.filter((f) => f.message === pageCheckText.runOn).map((f) => f.page));
    const lost: PageFlag[] = [];
    let lastPage = 1;
    for (const block of article.querySelectorAll(".md-block[data-ref]")) {
      const fragments = this.fragments.get(block.getAttribute("data-ref")!) ?? [];
      const line = parseLine(block.getAttribute("data-line"));
      const drawn = fragments.map((f) => f.drawn).join("");
      if (!named.has(line) && firstMissing(squeezeText(block.textContent ?? ""), drawn) >= 0) {
        // Where the block begins to lack text; a block placed nowhere, after the one before it.
        const page = (fragments.find((f) => f.drawn !== f.text) ?? fragments[0])?.page ?? lastPage;
        if (!said.has(page)) lost.push({ page, line, kind: "block", message: pageCheckText.runOn });
        said.add(page);
      }
      if (fragments.length > 0) lastPage = fragments[fragments.length - 1].page;
    }
    return lost;
  }
}

/** The page findings with `more` put among them by page, each after those of its page. */
export function mergeByPage(flags: readonly PageFlag[], more: readonly PageFlag[]): PageFlag[] {
  if (more.length === 0) return [...flags];
  return [...flags, ...more].map((flag, i) => ({ flag, i })).sort((a, b) => a.flag.page - b.flag.page || a.i - b.i).map(({ flag }) => flag);
}
