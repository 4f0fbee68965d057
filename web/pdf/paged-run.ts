// One run of the paged-media library that keeps finished pages out of the
// flow it measures. The library fills one page at a time and measures it
// through the engine's layout; when every earlier page sits in the same
// flow, WebKit's work for each new page grows with the pages before it. So
// the library lays out in a hidden measuring box of its own, and each page
// moves to the shown list as soon as the library starts on the next one:
// the measured flow never holds more than the page being filled, and the
// finished pages are on screen while the rest are laid out.
import type { Previewer } from "pagedjs";

type PagedModule = typeof import("pagedjs");
let library: Promise<PagedModule> | null = null;

function loadLibrary(): Promise<PagedModule> {
  library ??= import("pagedjs").catch((error: unknown) => {
    library = null; // a failed fetch may succeed on the next layout
    throw error;
  });
  return library;
}

/** Marks the box the library measures in; it is never shown. */
export const MEASURE_ATTR = "data-pdf-measure";
/** The class the library gives its list of pages; the shown list wears it too. */
export const PAGES_CLASS = "pagedjs_pages";

export class LayoutCancelled extends Error {
  constructor() {
    super("The layout was replaced by a newer one.");
    this.name = "LayoutCancelled";
  }
}

export interface PagedRunOptions {
  /** Called after each finished page with the number of pages done so far. */
  onPage?: (done: number) => void;
  /** Sees each page as soon as it is finished, unzoomed, before it is shown. */
  finishPage?: (page: HTMLElement, pageNumber: number) => void;
  /** Aborting stops the run before its next page; the run then rejects with LayoutCancelled. */
  signal?: AbortSignal;
}

export const PAGED_STYLE_ATTR = "data-pagedjs-inserted-styles";

// The unmarked style element the library's previous run made; it is empty
// but would otherwise pile up one per layout.
let previousSheet: HTMLStyleElement | null = null;

/** Removes what the library's previous layout left in the document head. */
export function removePagedStyles(doc: Document = document): void {
  for (const style of doc.querySelectorAll(`style[${PAGED_STYLE_ATTR}]`)) style.remove();
  previousSheet?.remove();
  previousSheet = null;
}

// The measuring box takes the container's width and no height, so the page
// inside stands where the shown pages stand across, unzoomed and unseen.
const MEASURE_STYLE = "height:0;overflow:visible;visibility:hidden;pointer-events:none";

function moveDone(from: Element, to: Element, keep: Element | null): void {
  for (const page of Array.from(from.children)) {
    if (page !== keep) to.appendChild(page);
  }
}

/**
 * Lays `content` out on pages appended to `container`, in a list of class
 * pagedjs_pages. The work for one page does not depend on how many came before.
 */
export async function runPaged(
  container: HTMLElement,
  content: DocumentFragment,
  stylesheet: string,
  options: PagedRunOptions = {},
): Promise<number> {
  const doc = container.ownerDocument;
  const { signal, onPage, finishPage } = options;
  if (signal?.aborted) throw new LayoutCancelled();

  const shown = doc.createElement("div");
  shown.className = PAGES_CLASS;
  const measure = doc.createElement("div");
  measure.setAttribute(MEASURE_ATTR, "");
  measure.setAttribute("aria-hidden", "true");
  measure.setAttribute("style", MEASURE_STYLE);
  container.append(measure, shown);

  const { Previewer } = await loadLibrary();
  const previewer: Previewer = new Previewer();
  let done = 0;
  // The library's list inside the measuring box, known once it made a page.
  let measured: Element | null = null;
  previewer.chunker.hooks.beforePageLayout.register((page) => {
    // Thrown inside the library's loop, this ends the run at a page boundary.
    if (signal?.aborted) throw new LayoutCancelled();
    measured = page.element.parentElement;
    // The new page was placed after the last one, so that one may go now.
    if (measured) moveDone(measured, shown, page.element);
  });
  previewer.chunker.on("renderedPage", (page) => {
    done += 1;
    finishPage?.(page.element, done);
    onPage?.(done);
  });

  try {
    const flow = await previewer.preview(content, [{ "document.css": stylesheet }], measure);
    if (signal?.aborted) throw new LayoutCancelled();
    const list = measure.querySelector(`.${PAGES_CLASS}`);
    if (list) moveDone(list, shown, null);
    // The page total, for the pages counter, set once on the shown list: the
    // counter's reset is the only thing that changes on the finished pages.
    shown.style.setProperty(
      "counter-reset",
      `pages ${flow.total} footnote var(--pagedjs-footnotes-count) footnote-marker var(--pagedjs-footnotes-count)`,
    );
    return flow.total;
  } catch (error) {
    if (signal?.aborted) throw new LayoutCancelled();
    throw error;
  } finally {
    previousSheet = previewer.polisher.styleEl ?? null;
    measure.remove();
  }
}
