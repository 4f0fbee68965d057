// Bundled by pdf.spec.ts and injected into a served page, so the paged
// layout runs with the real paged-media library in a real browser.
import * as pdf from "@/pdf";
import { renderForExport } from "@/core/render-context";

const harness = { pdf, renderForExport };
export type PdfHarness = typeof harness;

declare global {
  interface Window {
    __pdfHarness: PdfHarness;
  }
}

window.__pdfHarness = harness;
