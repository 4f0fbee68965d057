// The layout job: the document's blocks become real pages in the caller's
// container. Jobs never overlap; the paged-media library is loaded on the
// first layout only. The library fills one page per task, so the pages show
// as they are finished and the page stays responsive; a run can be stopped
// between two pages.
import { documentCss } from "@/render/document-css";
import { pageTurn } from "@/render/run-in-slices";
import { keepBreakSources, noteTextSources, type BreakTokenClass, type BreakTokenMethods } from "./break-source";
import { checkPage } from "./checks";
import { cssPieces } from "./css-pieces";
import { DrawnText, mergeByPage } from "./drawn-text";
import { fitTables } from "./fit-tables";
import { pageGeometryFor } from "./geometry";
import { loadAllFonts, waitForImages } from "./media-wait";
import { batchChecks, noteAppended, type PageLayoutMethod } from "./overflow-checks";
import { rescueOverflow, type OverflowMethods } from "./overflow-rescue";
import { replaceSlowFilters } from "./paged-filters";
import { keepCutSettled, type SettledCutMethods } from "./settled-cut";
import { keepPreWhiteSpace } from "./pre-white-space";
import type { PageFlag, PageLayout } from "./page-checks";
import { buildPrintArticle } from "./print-article";
import type { PrintBlock } from "./print-blocks";
import { pageStylesheet, printCss } from "./print-css";
import type { PdfSettings } from "./settings";
import { breakOutsideDrawing } from "./whole-drawings";

export const PAGED_STYLE_ATTR = "data-pagedjs-inserted-styles";

/** Characters of stylesheet the paginator reads and walks at a time. */
const STYLESHEET_PIECE = 4000;

/** Set on a page once the paginator has finished it and moved on. */
export const PAGE_DONE_ATTR = "data-page-done";

export interface LayoutProgress {
  /** Aborting stops the run after the page being filled; the layout then rejects. */
  signal?: AbortSignal;
  /** Called as each page is finished, with the number of pages finished so far. */
  onPage?: (done: number) => void;
}

function nextTask(next: () => void): void {
  void pageTurn().then(next);
}

// The run the library's page hooks report to; runs never overlap.
let activeRun: LayoutProgress | null = null;

type PagedModule = typeof import("pagedjs");
let library: Promise<PagedModule> | null = null;

/**
 * Starts loading the paged-media library and every font face, so a layout
 * about to start finds them there: the library loads each face before its
 * first page, and would otherwise fetch them only then.
 */
export function preloadLayout(): void {
  loadLibrary().catch(() => undefined);
  void loadAllFonts();
}

/**
 * Starts loading the paged-media library alone, ahead of any layout: its
 * code takes a long task to evaluate, better spent while the page idles
 * than between opening the inspector and its first page.
 */
export function preloadPagedLibrary(): void {
  loadLibrary().catch(() => undefined);
}

// The library sets the page count on the page list once every page is laid
// out, as a custom property that only the list's own counters read. As an
// inherited property it restyled every element of every page at that point
// (about a second for 200 pages); registered as one that is not inherited,
// with the same starting value, it restyles the list alone.
function registerPageCount(): void {
  try {
    CSS.registerProperty({ name: "--pagedjs-page-count", syntax: "<integer>", inherits: false, initialValue: "0" });
  } catch {
    // Registered already, or an engine without registered properties: it stays inherited.
  }
}

function loadLibrary(): Promise<PagedModule> {
  library ??= import("pagedjs").then(
    (paged) => {
      registerPageCount();
      // The library keeps its page-break hooks for every later layout.
      class KeepDrawingsWhole extends paged.Handler {
        onOverflow(overflow: Range | undefined, rendered: Element): Range | undefined {
          return breakOutsideDrawing(overflow, rendered);
        }
      }
      class KeepBreakSources extends paged.Handler {
        onPageLayout(_wrapper: Element, token: { constructor: unknown }, layout: BreakTokenMethods): void {
          keepBreakSources(layout, token.constructor as BreakTokenClass);
        }
        renderNode(clone: Node, source: Node): void {
          noteTextSources(clone, source);
        }
      }
      class BatchChecks extends paged.Handler {
        onPageLayout(wrapper: Element, _token: unknown, layout: PageLayoutMethod & OverflowMethods): void {
          rescueOverflow(layout);
          batchChecks(layout, wrapper);
        }
        renderNode(clone: Node, source: Node, layout: PageLayoutMethod): void {
          noteAppended(layout, clone, keepPreWhiteSpace(clone, source));
        }
      }
      class SettleCuts extends paged.Handler {
        onPageLayout(_wrapper: Element, _token: unknown, layout: SettledCutMethods): void {
          keepCutSettled(layout);
        }
      }
      class ReportPages extends paged.Handler {
        // Between parsing the stylesheet, walking its rules, reading the
        // content and laying out the first page the library never lets the
        // page answer by itself; a hook that answers a promise gives it a turn.
        beforeTreeWalk(): Promise<void> | void {
          step("css-parsed");
          if (activeRun) return pageTurn();
        }
        afterTreeWalk(): Promise<void> | void {
          step("css-walked");
          if (activeRun) return pageTurn();
        }
        beforeParsed(_content: unknown, chunker: { q: { tick: (next: () => void) => void } }): Promise<void> | void {
          step("polished");
          if (!activeRun) return;
          // The library waits for the next animation frame before each page.
          // WebKit draws a frame only on its own clock, so each page waited
          // there for nothing; a task of its own still lets the page answer
          // and draw in between.
          chunker.q.tick = nextTask;
          return pageTurn();
        }
        afterParsed(): Promise<void> | void {
          step("parsed");
          if (activeRun) return pageTurn();
        }
        afterPageLayout(page: Element, _page: unknown, _token: unknown, chunker: { total: number }): void {
          const run = activeRun;
          if (!run) return;
          // Throwing from the hook ends the library's run; its own stop()
          // would start it over from the last page.
          run.signal?.throwIfAborted();
          page.setAttribute(PAGE_DONE_ATTR, "");
          if (chunker.total === 1) step("first-page");
          run.onPage?.(chunker.total);
        }
      }
      replaceSlowFilters(paged.registeredHandlers, () => activeRun?.signal?.throwIfAborted());
      paged.registerHandlers(KeepDrawingsWhole, KeepBreakSources, BatchChecks, SettleCuts, ReportPages);
      return paged;
    },
    (error: unknown) => {
      library = null; // a failed fetch may succeed on the next layout
      throw error;
    },
  );
  return library;
}

// The unmarked style element the library's previous run made; it is empty
// but would otherwise pile up one per layout.
let previousSheet: HTMLStyleElement | null = null;

/** Removes what the library's previous layout left in the document head. */
export function removePagedStyles(doc: Document = document): void {
  for (const style of doc.querySelectorAll(`style[${PAGED_STYLE_ATTR}]`)) style.remove();
  previousSheet?.remove();
  previousSheet = null;
}


// Fitting measures tables as laid out in the article; only the top-level
// blocks holding one are moved into an off-screen copy of the article, a
// few at a time with the page given its turn between them, and put back.
async function fitTablesOffScreen(article: HTMLElement, contentWidthPx: number, signal?: AbortSignal): Promise<void> {
  const doc = article.ownerDocument;
  const holders = Array.from(article.children).filter((child) => child.querySelector("table"));
  if (holders.length === 0) return;
  const box = doc.createElement("div");
  box.setAttribute("style", `position:absolute;left:-10000px;top:0;visibility:hidden;width:${contentWidthPx}px`);
  const copy = doc.createElement("article");
  for (const { name, value } of Array.from(article.attributes)) copy.setAttribute(name, value);
  box.appendChild(copy);
  doc.body.appendChild(box);
  try {
    let at = 0;
    while (at < holders.length) {
      const started = performance.now();
      const batch: { holder: Element; mark: Comment }[] = [];
      while (at < holders.length && performance.now() - started < FIT_SLICE_MS) {
        const holder = holders[at++];
        const mark = doc.createComment("");
        holder.replaceWith(mark);
        copy.appendChild(holder);
        batch.push({ holder, mark });
        fitTables(holder, contentWidthPx);
      }
      for (const { holder, mark } of batch) mark.replaceWith(holder);
      if (at < holders.length) {
        await pageTurn();
        signal?.throwIfAborted();
      }
    }
  } finally {
    box.remove();
  }
}

/** Time one slice of table fitting may take before the page gets its turn. */
const FIT_SLICE_MS = 30;

async function prepare(article: HTMLElement, settings: PdfSettings, contentWidthPx: number, signal?: AbortSignal): Promise<void> {
  // Images load while the article is detached; the library loads every font.
  await waitForImages(article);
  signal?.throwIfAborted();
  if (settings.tables !== "fit") return;
  await loadAllFonts();
  signal?.throwIfAborted();
  await fitTablesOffScreen(article, contentWidthPx, signal);
}

async function runLayout(
  container: HTMLElement,
  blocks: readonly PrintBlock[],
  settings: PdfSettings,
  title: string,
  progress: LayoutProgress,
): Promise<PageLayout> {
  progress.signal?.throwIfAborted();
  const doc = container.ownerDocument;
  const geometry = pageGeometryFor(settings);
  const article = await buildPrintArticle(doc, blocks, settings, progress.signal);
  step("article");
  await prepare(article, settings, geometry.contentWidthPx, progress.signal);
  step("prepared");
  await markRefs(article, progress.signal);
  step("refs");

  container.replaceChildren();
  removePagedStyles(doc);

  const template = doc.createElement("template");
  template.content.appendChild(article);

  const { Previewer } = await loadLibrary();
  progress.signal?.throwIfAborted();
  step("library");
  const previewer = new Previewer();
  const stylesheet = documentCss + printCss + pageStylesheet(settings, title);
  // In order, as one sheet would be; the paginator reads and walks each piece in a task of its own.
  const sheets = cssPieces(stylesheet, STYLESHEET_PIECE).map((css, i) => ({ [`document-${i}.css`]: css }));
  let flow;
  activeRun = progress;
  try {
    flow = await previewer.preview(template.content, sheets, container);
  } finally {
    activeRun = null;
    previousSheet = previewer.polisher.styleEl ?? null;
  }

  // The library loaded every font before the first page.
  await waitForImages(container);
  progress.signal?.throwIfAborted();
  step("laid-out");
  const drawn = new DrawnText();
  const checked = await checkPagesInSlices(container, drawn, progress.signal);
  // The article is the content as the library laid it out.
  const flags = mergeByPage(checked, drawn.lostFlags(article, checked));
  for (const page of container.querySelectorAll(`[${PAGE_DONE_ATTR}]`)) page.removeAttribute(PAGE_DONE_ATTR);
  return { pages: flow.total, flags };
}

/** Time one slice of page checks may take before the page gets its turn. */
const CHECK_SLICE_MS = 30;

// The checks a few pages at a time. Finished pages may be shown scaled; each
// is measured as laid out, unscaled for the moment, then scaled again.
async function checkPagesInSlices(container: HTMLElement, drawn: DrawnText, signal?: AbortSignal): Promise<PageFlag[]> {
  const pages = Array.from(container.querySelectorAll(".pagedjs_page"));
  const flags: PageFlag[] = [];
  let sliceStart = performance.now();
  for (let i = 0; i < pages.length; i++) {
    if (performance.now() - sliceStart >= CHECK_SLICE_MS) {
      await pageTurn();
      signal?.throwIfAborted();
      sliceStart = performance.now();
    }
    const page = pages[i];
    const scaled = page.hasAttribute(PAGE_DONE_ATTR);
    page.removeAttribute(PAGE_DONE_ATTR);
    flags.push(...checkPage(page, i));
    drawn.notePage(page, i);
    if (scaled) page.setAttribute(PAGE_DONE_ATTR, "");
  }
  return flags;
}

/** Time one slice of reference marking may take before the page gets its turn. */
const REF_SLICE_MS = 30;

// The library marks every element of the content with a reference of its
// own, in one go; marked here a slice at a time first, it finds them done.
async function markRefs(article: HTMLElement, signal?: AbortSignal): Promise<void> {
  const walker = article.ownerDocument.createTreeWalker(article, NodeFilter.SHOW_ELEMENT);
  let next = 0;
  let sliceStart = performance.now();
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (performance.now() - sliceStart >= REF_SLICE_MS) {
      await pageTurn();
      signal?.throwIfAborted();
      sliceStart = performance.now();
    }
    const element = node as Element;
    if (!element.hasAttribute("data-ref")) element.setAttribute("data-ref", `r${(next++).toString(36)}`);
  }
}

/** Marks a step of the layout on the page's performance timeline, for the benchmarks. */
export function step(name: string): void {
  // A new layout's steps replace the last one's.
  if (name === "start") for (const mark of performance.getEntriesByType("mark")) if (mark.name.startsWith("pdf:")) performance.clearMarks(mark.name);
  performance.mark(`pdf:${name}`);
}

let chain: Promise<unknown> = Promise.resolve();

/**
 * Lays the blocks out on pages inside `container` and checks the pages.
 * Calls run one at a time in call order: the library's styles are global to
 * the document, so two layouts at once would undo each other.
 */
export function layoutDocument(
  container: HTMLElement,
  blocks: readonly PrintBlock[],
  settings: PdfSettings,
  title: string,
  progress: LayoutProgress = {},
): Promise<PageLayout> {
  const job = chain.then(() => runLayout(container, blocks, settings, title, progress));
  chain = job.catch(() => undefined);
  return job;
}
