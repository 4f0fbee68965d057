"use client";
// Lays the shown document out whenever its text, the page setup, the title,
// the remote-image permission or a diagram drawing changes. Only the answer
// of the newest live request is kept.
import { useEffect, useState, useSyncExternalStore } from "react";
import { renderForExportInSlices } from "@/core/render-context";
import { diagramVersion, diagramsBusy, subscribeDiagrams } from "@/render/diagrams";
import { holdBackgroundRendering } from "@/render/progressive";
import { useDocState } from "@/core/store";
import { toastError } from "@/core/toast";
import { layoutDocument, preloadLayout, removePagedStyles, step } from "../layout";
import type { PageFlag, PageLayout } from "../page-checks";
import type { PrintBlock } from "../print-blocks";
import type { PdfSettings } from "../settings";
import { raiseLayoutGeneration, requestLayout } from "./layout-queue";
import { FIRST_ROOM_PAGES, roomFor } from "./zoom";

const noDiagrams = () => 0;

/** The room, in pages, the page list keeps while a layout runs. */
const ROOM_VAR = "--pdf-room";

// The room is set on the page list and read by the list alone. As an
// inherited property each change restyled every element of every page laid
// out so far (half a second some 35 pages in); registered as one that is
// not inherited, with the same starting value, it restyles the list alone.
let roomRegistered = false;
function registerRoom(): void {
  if (roomRegistered) return;
  roomRegistered = true;
  try {
    CSS.registerProperty({ name: ROOM_VAR, syntax: "<number>", inherits: false, initialValue: "0" });
  } catch {
    // An engine without registered properties: it stays inherited.
  }
}

/** Set on the page container once its pages may be shown at the inspector's zoom. */
export const ZOOMED_ATTR = "data-zoomed";

/** Marks every laid-out page that holds a finding. */
export function markFlaggedPages(container: ParentNode, flags: readonly PageFlag[]): void {
  const flagged = new Set(flags.map((f) => f.page));
  container.querySelectorAll(".pagedjs_page").forEach((page, i) => {
    if (flagged.has(i + 1)) page.setAttribute("data-flagged", "");
    else page.removeAttribute("data-flagged");
  });
}

async function printBlocksOf(source: string, signal: AbortSignal): Promise<PrintBlock[]> {
  const rendered = await renderForExportInSlices(source, "html", signal);
  return rendered.map(({ block, html }) => ({
    kind: block.kind,
    line: block.start,
    lines: block.end - block.start,
    html,
  }));
}

export interface PageLayoutState {
  layout: PageLayout | null;
  layingOut: boolean;
  /** Pages finished so far by the layout in progress. */
  pagesDone: number;
}

export function usePageLayout(
  container: HTMLElement | null,
  settings: PdfSettings,
  title: string,
): PageLayoutState {
  const source = useDocState((s) => s.source);
  const remoteImages = useDocState((s) => s.remoteImages);
  const version = useSyncExternalStore(subscribeDiagrams, diagramVersion, noDiagrams);
  const [layout, setLayout] = useState<PageLayout | null>(null);
  const [layingOut, setLayingOut] = useState(true);
  const [pagesDone, setPagesDone] = useState(0);

  useEffect(() => {
    if (!container || diagramsBusy()) return;
    registerRoom();
    let live = true;
    setLayingOut(true);
    setPagesDone(0);
    preloadLayout();
    requestLayout(async (signal) => {
      step("start");
      const blocks = await printBlocksOf(source, signal);
      step("rendered");
      // Rendering queued drawings in the print tone: their end raises the
      // diagram version, and the layout that follows is the one that counts.
      if (diagramsBusy()) return null;
      // The paginator measures as it goes, on pages shown as they are: only
      // finished pages are scaled to the zoom until all are laid out.
      container.removeAttribute(ZOOMED_ATTR);
      let room = FIRST_ROOM_PAGES;
      container.style.setProperty(ROOM_VAR, String(room));
      const onPage = (done: number) => {
        if (!live) return;
        setPagesDone(done);
        const next = roomFor(done, room);
        if (next !== room) container.style.setProperty(ROOM_VAR, String((room = next)));
      };
      return layoutDocument(container, blocks, settings, title, { signal, onPage });
    }).then(
      (result) => {
        if (!live || !result) return;
        markFlaggedPages(container, result.flags);
        container.setAttribute(ZOOMED_ATTR, "");
        setLayout(result);
        setLayingOut(false);
      },
      (error: unknown) => {
        if (!live) return;
        setLayout(null);
        setLayingOut(false);
        toastError(error);
      },
    );
    return () => {
      live = false;
    };
  }, [container, source, settings, title, remoteImages, version]);

  // The document behind waits with its background rendering while the
  // inspector covers it. Closing stops the running layout, skips every
  // queued one, takes the library's styles away and lets the document go on.
  useEffect(() => {
    holdBackgroundRendering(true);
    return () => {
      raiseLayoutGeneration();
      removePagedStyles();
      holdBackgroundRendering(false);
    };
  }, []);

  return { layout, layingOut, pagesDone };
}
