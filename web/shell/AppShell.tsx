"use client";
// The library screen or the document screen with its layout.
import { useLayoutEffect } from "react";
import Canvas from "@/editor/Canvas";
import SourceView from "@/editor/SourceView";
import FormatToolbar from "@/editor/format/FormatToolbar";
import { Dashboard } from "@/library/Dashboard";
import { PdfInspector } from "@/pdf/inspector";
import "@/pdf/rich";
import "@/links/peek-install";
import { useDocumentTheme, useSettings } from "@/render/reading";
import { isDesktop } from "./bridge";
import { DiskChangeBanner } from "./disk-change-banner";
import { SplitLayout } from "./panels/SplitLayout";
import { useDocState } from "./store";
import { ContextMenuHost, ToastHost, cn } from "./ui";
import { dragRegionProps } from "./window-drag";

export function AppShell({ embedded = false }: { embedded?: boolean }) {
  const screen = useDocState((s) => s.screen);
  if (screen === "home") {
    if (embedded) return <div className="tq-app" data-embedded="" />;
    return (
      <>
        <Dashboard />
        <ContextMenuHost />
        <ToastHost />
      </>
    );
  }
  return <DocumentScreen embedded={embedded} />;
}

function DocumentScreen({ embedded }: { embedded: boolean }) {
  const theme = useDocumentTheme();
  const settings = useSettings();
  const view = useDocState((s) => s.view);
  const inspector = useDocState((s) => s.inspector);
  const on = (flag: boolean) => (flag ? "" : undefined);
  // The page behind a full-window document screen takes its colour and
  // never scrolls; marked here rather than found by the stylesheet.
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
      {isDesktop() && !embedded && <div className="tq-drag" {...dragRegionProps} />}
      <DiskChangeBanner />
      <SplitLayout embedded={embedded}>
        {view !== "source" && settings.toolbar && <FormatToolbar />}
        {view === "source" ? <SourceView /> : <Canvas />}
      </SplitLayout>
      {inspector && <PdfInspector />}
      <ContextMenuHost />
      <ToastHost />
    </div>
  );
}
