// The layout job: the document's blocks become real pages in the caller's
// container. Jobs never overlap; the paged-media library is loaded on the
// first layout only.
import { documentCss } from "@/render/document-css";
import { checkPageGeometry, checkPageMedia, mergePageFlags } from "./checks";
import { fitTables } from "./fit-tables";
import { pageGeometryFor } from "./geometry";
import { waitForMedia } from "./media-wait";
import type { PageFlag, PageLayout } from "./page-checks";
import { LayoutCancelled, removePagedStyles, runPaged, type PagedRunOptions } from "./paged-run";
import { printArticleClass, printBlocks, type PrintBlock } from "./print-blocks";
import { pageStylesheet, printCss } from "./print-css";
import type { PdfSettings } from "./settings";

export { LayoutCancelled, PAGED_STYLE_ATTR, removePagedStyles } from "./paged-run";

export type LayoutOptions = Pick<PagedRunOptions, "onPage" | "signal">;

function buildArticle(doc: Document, blocks: readonly PrintBlock[], settings: PdfSettings): HTMLElement {
  const article = doc.createElement("article");
  article.className = printArticleClass(settings);
  article.setAttribute("data-tables", settings.tables);
  article.innerHTML = printBlocks(blocks);
  return article;
}

async function measure(article: HTMLElement, settings: PdfSettings, contentWidthPx: number): Promise<void> {
  const doc = article.ownerDocument;
  const box = doc.createElement("div");
  box.setAttribute(
    "style",
    `position:absolute;left:-10000px;top:0;visibility:hidden;width:${contentWidthPx}px`,
  );
  box.appendChild(article);
  doc.body.appendChild(box);
  try {
    await waitForMedia(article);
    if (settings.tables === "fit") fitTables(article, contentWidthPx);
  } finally {
    box.remove();
  }
}

async function runLayout(
  container: HTMLElement,
  blocks: readonly PrintBlock[],
  settings: PdfSettings,
  title: string,
  options: LayoutOptions,
): Promise<PageLayout> {
  const doc = container.ownerDocument;
  const geometry = pageGeometryFor(settings);
  const article = buildArticle(doc, blocks, settings);
  await measure(article, settings, geometry.contentWidthPx);
  if (options.signal?.aborted) throw new LayoutCancelled();

  container.replaceChildren();
  removePagedStyles(doc);

  const template = doc.createElement("template");
  template.content.appendChild(article);

  const stylesheet = documentCss + printCss + pageStylesheet(settings, title);
  // What a page cuts off is measured while the page is new and unzoomed;
  // what its images show is read once they have all loaded.
  const cutOff: PageFlag[][] = [];
  const finishPage = (page: HTMLElement, n: number) => {
    cutOff[n - 1] = checkPageGeometry(page, n);
  };
  const total = await runPaged(container, template.content, stylesheet, { ...options, finishPage });

  await waitForMedia(container);
  if (options.signal?.aborted) throw new LayoutCancelled();
  const pages = Array.from(container.querySelectorAll(".pagedjs_page"));
  const flags = pages.flatMap((page, i) => mergePageFlags(cutOff[i] ?? [], checkPageMedia(page, i + 1)));
  return { pages: total, flags };
}

let chain: Promise<unknown> = Promise.resolve();

/**
 * Lays the blocks out on pages inside `container` and checks the pages.
 * Calls run one at a time in call order: the library's styles are global to
 * the document, so two layouts at once would undo each other. Pages appear
 * in the container as they are finished.
 */
export function layoutDocument(
  container: HTMLElement,
  blocks: readonly PrintBlock[],
  settings: PdfSettings,
  title: string,
  options: LayoutOptions = {},
): Promise<PageLayout> {
  const job = chain.then(() => runLayout(container, blocks, settings, title, options));
  chain = job.catch(() => undefined);
  return job;
}
