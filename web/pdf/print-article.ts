// The print article the paginator reads: the blocks' wrappers under an
// article carrying the preset's classes and the table mode.
import { nextBatchSize, pageTurn } from "@/render/run-in-slices";
import { printArticleClass, printBlockParts, type PrintBlock } from "./print-blocks";
import type { PdfSettings } from "./settings";
import { clampLinesToFrame } from "./whole-drawings";

/** Time one slice of building the article may take before the page gets its turn. */
const BUILD_SLICE_MS = 30;

/**
 * The print article of the blocks. Its body is parsed a few top-level
 * blocks at a time, with the page given its turn between slices; each block
 * is whole markup, so the pieces build the tree the body parsed at once
 * would. Rejects once `signal` aborts.
 */
export async function buildPrintArticle(
  doc: Document,
  blocks: readonly PrintBlock[],
  settings: PdfSettings,
  signal?: AbortSignal,
): Promise<HTMLElement> {
  const article = doc.createElement("article");
  article.className = printArticleClass(settings);
  article.setAttribute("data-tables", settings.tables);
  const parts = printBlockParts(blocks);
  let at = 0;
  let batch = 4;
  let sliceStart = performance.now();
  while (at < parts.length) {
    if (performance.now() - sliceStart >= BUILD_SLICE_MS) {
      await pageTurn();
      signal?.throwIfAborted();
      sliceStart = performance.now();
    }
    const started = performance.now();
    article.insertAdjacentHTML("beforeend", parts.slice(at, at + batch).join(""));
    at += batch;
    batch = nextBatchSize(batch, performance.now() - started, BUILD_SLICE_MS);
  }
  for (const svg of Array.from(article.querySelectorAll<SVGSVGElement>(".md-mermaid svg"))) clampLinesToFrame(svg);
  return article;
}
