/**
 * Copy and paste of tables: three flavours out (the rendered table for office
 * programs, the aligned Markdown source, tab-separated values for
 * spreadsheets) and pipe tables, HTML tables or tab-separated text in.
 */
import { renderForExport } from "@/render/context";
import { toast, toastError } from "@/shell/ui/toast";
import {
  gridFromClipboard,
  parseHtmlTable,
  pasteGrid,
  subTable,
  writeTabSeparated,
  type CellPos,
  type CellRange,
} from "./clipboard-formats";
import { formatTable, type TableModel } from "./model";
import { officeTableHtml } from "./office-html";

export const TABLE_COPIED = "Table copied. Paste it into Teams, Word or a sheet.";
export const TSV_FLAVOUR = "text/tab-separated-values";

/** The table rendered as for export (math as MathML), or "" when it renders to nothing. */
export function tableHtml(model: TableModel): string {
  return renderForExport(formatTable(model), "mathml")[0]?.html ?? "";
}

/** The three flavours of a table, as texts. */
export function tableClipboardTexts(model: TableModel): { html: string; text: string; tsv: string } {
  const html = tableHtml(model);
  // The spreadsheet gets the rendered texts, so Markdown marks and escapes stay out.
  const tsv = writeTabSeparated(html ? parseHtmlTable(html, "\n") : []);
  return { html: officeTableHtml(html), text: formatTable(model), tsv };
}

/** Fills a copy event's clipboard with the table. */
export function copyTable(data: DataTransfer, model: TableModel): void {
  const { html, text, tsv } = tableClipboardTexts(model);
  data.setData("text/html", html);
  data.setData("text/plain", text);
  data.setData(TSV_FLAVOUR, tsv);
}

/**
 * Writes the table through the asynchronous clipboard (HTML and Markdown;
 * that clipboard takes no tab-separated flavour).
 */
export async function writeTableClipboard(model: TableModel): Promise<void> {
  const { html, text } = tableClipboardTexts(model);
  if (typeof ClipboardItem === "undefined" || !navigator.clipboard?.write) {
    throw new Error("The clipboard is not available here.");
  }
  await navigator.clipboard.write([
    new ClipboardItem({
      "text/html": new Blob([html], { type: "text/html" }),
      "text/plain": new Blob([text], { type: "text/plain" }),
    }),
  ]);
}

/**
 * "Copy table": through a copy event when the browser runs one (all three
 * flavours), else through the asynchronous clipboard. Ends in a toast either way.
 */
export async function copyWholeTable(model: TableModel): Promise<void> {
  let copied = false;
  const listener = (event: ClipboardEvent) => {
    if (!event.clipboardData) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    copyTable(event.clipboardData, model);
    copied = true;
  };
  document.addEventListener("copy", listener, true);
  try {
    document.execCommand("copy");
  } catch {
    // Refused: the asynchronous clipboard below gets its turn.
  } finally {
    document.removeEventListener("copy", listener, true);
  }
  if (copied) {
    toast(TABLE_COPIED);
    return;
  }
  try {
    await writeTableClipboard(model);
    toast(TABLE_COPIED);
  } catch (error) {
    toastError(error);
  }
}

/**
 * Copy or cut of selected cells: the selection goes out as a table of its
 * own, its first row the header. Answers false (event left alone, so the cell
 * editor copies its text) without a selection or clipboard data. `onCut`
 * empties the cells after a cut.
 */
export function copySelection(
  event: ClipboardEvent,
  model: TableModel,
  range: CellRange | null,
  onCut?: () => void,
): boolean {
  if (!range || !event.clipboardData) return false;
  event.preventDefault();
  event.stopPropagation();
  copyTable(event.clipboardData, subTable(model, range));
  if (event.type === "cut") onCut?.();
  return true;
}

/**
 * A paste into the grid. When the clipboard holds a table, the default is
 * prevented and the answer is the grown model with the pasted rectangle;
 * otherwise null and the text goes into the cell.
 */
export function pasteCells(
  event: ClipboardEvent,
  model: TableModel,
  origin: CellPos,
): { model: TableModel; range: CellRange } | null {
  const data = event.clipboardData;
  if (!data) return null;
  const grid = gridFromClipboard(data.getData("text/plain"), data.getData("text/html"));
  if (!grid) return null;
  event.preventDefault();
  return pasteGrid(model, grid, origin);
}
