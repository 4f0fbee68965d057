"use client";
// The document screen with its layout, inside the rendering context. It is
// loaded apart from the library screen, so a window that starts on the
// library parses none of the renderer and editors before its first paint.
import { useEffect, useLayoutEffect } from "react";
import { startMark } from "@/core/start-marks";
import Canvas from "@/editor/Canvas";
import "@/links/peek-install";
import "@/pdf/rich";
import { DocumentProvider } from "@/core/render-context";
import { useDocumentTheme, useSettings } from "@/render/reading";
import { DOCUMENT_SHOWN, markShown } from "./first-screen";
import { afterFirstPaint } from "@/core/after-first-paint";
import { lazyModule, useLazyModule } from "@/core/lazy-module";
import { DiskChangeBanner } from "./disk-change-banner";
import { SplitLayout } from "./panels/SplitLayout";
import { useDocState } from "@/core/store";
import { ContextMenuHost, ToastHost, cn } from "@/ui";
import { dragRegionProps, drawsDragStrip } from "@/core/window-drag";

// The paged layout is only wanted once the inspector opens; the source view
// and the format toolbar are editors, loaded when shown, after the document.
const pdfInspector = lazyModule(() => import("@/pdf/inspector/PdfInspector"));
const sourceView = lazyModule(() => import("@/editor/SourceView"));
const formatToolbar = lazyModule(() => import("@/editor/format/FormatToolbar"));

/**
 * Loads the inspector's code and then its paged-media library, each in a
 * task of its own, once the document is painted and the page idles: the
 * library takes a third of a second to evaluate, which would otherwise come
 * between opening the inspector and its first page.
 */
function preloadInspector(): void {
  pdfInspector
    .load()
    .then(() => import("@/pdf/layout"))
    .then((layout) => layout.preloadPagedLibrary())
    .catch(() => undefined);
}

export default function DocumentScreen({ embedded }: { embedded: boolean }) {
  startMark("tq-screen-render");
  return (
    <DocumentProvider>
      <DocumentLayout embedded={embedded} />
    </DocumentProvider>
  );
}

function DocumentLayout({ embedded }: { embedded: boolean }) {
  const theme = useDocumentTheme();
  const settings = useSettings();
  const view = useDocState((s) => s.view);
  const inspector = useDocState((s) => s.inspector);
  const PdfInspector = useLazyModule(pdfInspector, inspector)?.default;
  const SourceView = useLazyModule(sourceView, view === "source")?.default;
  const FormatToolbar = useLazyModule(formatToolbar, view !== "source" && settings.toolbar)?.default;
  const on = (flag: boolean) => (flag ? "" : undefined);
  // The page behind a full-window document screen takes its colour and
  // never scrolls; marked here rather than found by the stylesheet.
  useLayoutEffect(() => markShown(DOCUMENT_SHOWN), []);
  useEffect(() => afterFirstPaint(preloadInspector), []);
  useLayoutEffect(() => {
    if (embedded) return;
    document.body.setAttribute("data-document", "");
    return () => document.body.removeAttribute("data-document");
  }, [embedded]);
  return (
    <div
      className={cn("tq-app", !embedded && theme !== "default" && `md-theme-${theme}`)}
      data-embedded={on(embedded)}
      data-face={settings.typeface}
      data-size={settings.size}
      data-measure={settings.measure}
      data-focus={on(settings.focus)}
      data-typewriter={on(settings.typewriter)}
    >
      {drawsDragStrip() && !embedded && <div className="tq-drag" {...dragRegionProps} />}
      <DiskChangeBanner />
      <SplitLayout embedded={embedded}>
        {view !== "source" && settings.toolbar && FormatToolbar && <FormatToolbar />}
        {view === "source" ? SourceView && <SourceView /> : <Canvas />}
      </SplitLayout>
      {inspector && PdfInspector && <PdfInspector />}
      <ContextMenuHost />
      <ToastHost />
    </div>
  );
}
