"use client";
// The PDF inspector: the document on real pages over the whole window, what
// the page checks found, the page setup, and the way out to a PDF file, the
// browser's print dialog or the printer.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { useDocument } from "@/core/render-context";
import { exportPdf, isDesktop, printWindow } from "@/core/bridge";
import { Icon } from "@/ui/icons";
import { docActions } from "@/core/store";
import { Button, Spinner, toast, toastError } from "@/ui";
import { dragRegionProps } from "@/core/window-drag";
import { exportFileName } from "../export-name";
import { pageGeometryFor } from "../geometry";
import { printTitle, withPageTitle } from "../print-title";
import type { PageFlag } from "../page-checks";
import { applyPreset, loadPdfSettings, savePdfSettings, type PdfSettings, type PresetId } from "../settings";
import { printRequested, subscribePrintRequest, takePrintRequest } from "./commands";
import { layingOutText, pageCountText, type QuickFix } from "./findings";
import { InspectorSide } from "./InspectorSide";
import { useFitZoom } from "./use-fit-zoom";
import { usePageLayout } from "./use-page-layout";
import { zoomIn, zoomLabel, zoomOut } from "./zoom";

// Host failures arrive as plain texts; the inspector shows them as they are.
function asError(error: unknown): unknown {
  return typeof error === "string" && error ? new Error(error) : error;
}

const noPrint = () => false;

export function PdfInspector() {
  const title = useDocument().parsed.title ?? "";
  const [settings, setSettings] = useState<PdfSettings>(loadPdfSettings);
  const [exporting, setExporting] = useState(false);
  const [zoom, setZoom] = useState<number | null>(null);
  const [pageList, setPageList] = useState<HTMLDivElement | null>(null);
  const [stage, setStage] = useState<HTMLDivElement | null>(null);
  const geometry = pageGeometryFor(settings);
  const fitZoom = useFitZoom(stage, geometry.widthPx);
  const shownZoom = zoom ?? fitZoom;
  const { layout, layingOut, pagesDone } = usePageLayout(pageList, settings, title);
  // Export pressed while the pages are laid out waits for them.
  const [exportWanted, setExportWanted] = useState(false);
  const desktop = isDesktop();

  const update = useCallback((next: (s: PdfSettings) => PdfSettings) => {
    setSettings((current) => {
      const merged = next(current);
      savePdfSettings(merged);
      return merged;
    });
  }, []);
  const patch = useCallback((p: Partial<PdfSettings>) => update((s) => ({ ...s, ...p })), [update]);
  const preset = useCallback((id: PresetId) => update((s) => applyPreset(s, id)), [update]);
  const close = useCallback(() => docActions.inspector(false), []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      close();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [close]);

  const busy = useRef(false);
  const runExport = async () => {
    if (busy.current) return;
    busy.current = true;
    setExporting(true);
    try {
      // Success is only said once the host has answered with the written file.
      const name = exportFileName("pdf");
      const answer = await withPageTitle(printTitle(title, name), () => exportPdf(name, geometry.widthPt, geometry.heightPt));
      if (answer !== null && answer !== "printed") toast("PDF exported");
    } catch (error) {
      toastError(asError(error));
    } finally {
      busy.current = false;
      setExporting(false);
    }
  };

  const runPrint = async () => {
    if (busy.current) return;
    busy.current = true;
    setExporting(true);
    try {
      await withPageTitle(printTitle(title, exportFileName("pdf")), () => printWindow(geometry.widthPt, geometry.heightPt));
    } catch (error) {
      toastError(asError(error));
    } finally {
      busy.current = false;
      setExporting(false);
    }
  };

  // Print… waits for the pages; a failed layout drops the request (its toast said why).
  const printAsked = useSyncExternalStore(subscribePrintRequest, printRequested, noPrint);
  useEffect(() => {
    if (!printAsked || layingOut || busy.current) return;
    takePrintRequest();
    if (layout) void runPrint();
  });
  useEffect(() => () => void takePrintRequest(), []);
  useEffect(() => {
    if (!exportWanted || layingOut || busy.current) return;
    setExportWanted(false);
    if (layout) void runExport();
  });
  const pressExport = () => {
    if (layingOut) setExportWanted(true);
    else void runExport();
  };

  const showPage = (flag: PageFlag) => {
    if (!pageList || !stage) return;
    const page = pageList.querySelectorAll<HTMLElement>(".pagedjs_page")[flag.page - 1];
    if (!page) return;
    stage.scrollTo({
      top: stage.scrollTop + page.getBoundingClientRect().top - stage.getBoundingClientRect().top,
      behavior: "smooth",
    });
    pageList.querySelectorAll("[data-flag-target]").forEach((el) => el.removeAttribute("data-flag-target"));
    if (flag.line !== null) page.querySelector(`[data-line="${flag.line}"]`)?.setAttribute("data-flag-target", "");
  };

  const goToSource = (line: number) => {
    docActions.inspector(false);
    docActions.view("canvas");
    docActions.focus(line, true);
  };

  const quickFix = (fix: QuickFix) => {
    if ("patch" in fix) patch(fix.patch);
    else docActions.remoteImages(true);
  };

  const stageStyle = { "--pdf-zoom": String(shownZoom) } as CSSProperties;
  // While pages are laid out Export waits for them; a failed layout has nothing to export.
  const canExport = !exporting && !exportWanted && (layingOut || layout !== null);

  return createPortal(
    <div id="pdf-root" role="dialog" aria-label="PDF inspector">
      <header className="tq-bar" data-pdf-chrome="" data-desktop={desktop ? "" : undefined} {...dragRegionProps}>
        <button type="button" className="tq-bar-key" onClick={close}>
          <Icon name="arrow-left" />
          Back to document
        </button>
        <div className="pdf-status" {...dragRegionProps}>
          {layingOut ? (
            <>
              <Spinner />
              {layingOutText(pagesDone)}
            </>
          ) : (
            <span className="pdf-count">{pageCountText(layout, geometry.widthPt, geometry.heightPt)}</span>
          )}
        </div>
        <button type="button" className="tq-bar-key" aria-label="Zoom out" title="Zoom out" onClick={() => setZoom(zoomOut(shownZoom))}>
          <Icon name="minus" />
        </button>
        <button type="button" className="tq-bar-key" title="Fit to width" onClick={() => setZoom(null)}>
          {zoomLabel(shownZoom)}
        </button>
        <button type="button" className="tq-bar-key" aria-label="Zoom in" title="Zoom in" onClick={() => setZoom(zoomIn(shownZoom))}>
          <Icon name="plus" />
        </button>
        <Button variant="brand" size="sm" className="pdf-export" disabled={!canExport} onClick={pressExport}>
          <Icon name="file-down" />
          {desktop ? "Export PDF" : "Print or save PDF"}
        </Button>
      </header>
      <div className="pdf-body">
        <InspectorSide
          settings={settings}
          layout={layout}
          layingOut={layingOut}
          browser={!desktop}
          onPatch={patch}
          onPreset={preset}
          onQuickFix={quickFix}
          onShowPage={showPage}
          onGoToSource={goToSource}
        />
        <div className="pdf-stage" ref={setStage} style={stageStyle}>
          <div className="pdf-pages" ref={setPageList} data-laying-out={layingOut ? "" : undefined} />
        </div>
      </div>
    </div>,
    document.body,
  );
}

export default PdfInspector;
