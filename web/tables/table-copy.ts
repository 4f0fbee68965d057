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

// Copies made anywhere in the page since it loaded; a delayed write checks
// it so it never replaces something the user copied in the meantime.
let copiesSeen = 0;
let counting = false;
function countCopies(): void {
  if (counting || typeof document === "undefined") return;
  counting = true;
  const seen = () => void copiesSeen++;
  document.addEventListener("copy", seen, true);
  document.addEventListener("cut", seen, true);
}

/** Raised when a later copy made a pending clipboard write stale. */
export class StaleCopyError extends Error {
  constructor() {
    super("Something else was copied meanwhile.");
  }
}

/**
 * Writes the table through the asynchronous clipboard (HTML and Markdown;
 * that clipboard takes no tab-separated flavour). `fresh` is asked right
 * before the data is handed over; when it answers false nothing is written.
 */
export async function writeTableClipboard(model: TableModel, fresh: () => boolean = () => true): Promise<void> {
  const { html, text } = tableClipboardTexts(model);
  if (typeof ClipboardItem === "undefined" || !navigator.clipboard?.write) {
    throw new Error("The clipboard is not available here.");
  }
  if (!fresh()) throw new StaleCopyError();
  // The flavours are handed over as promises checked once more when the
  // clipboard takes them.
  const part = (body: string, type: string) => {
    const blob = Promise.resolve().then(() => {
      if (!fresh()) throw new StaleCopyError();
      return new Blob([body], { type });
    });
    blob.catch(() => undefined); // the clipboard may read only the first refusal
    return blob;
  };
  await navigator.clipboard.write([new ClipboardItem({ "text/html": part(html, "text/html"), "text/plain": part(text, "text/plain") })]);
  if (!fresh()) throw new StaleCopyError();
}

/**
 * "Copy table": through a copy event when the browser runs one (all three
 * flavours), else through the asynchronous clipboard. Ends in a toast either
 * way, unless the user copied something else before the write was done.
 */
export async function copyWholeTable(model: TableModel): Promise<void> {
  countCopies();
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
  const before = copiesSeen;
  try {
    await writeTableClipboard(model, () => copiesSeen === before);
    toast(TABLE_COPIED);
  } catch (error) {
    if (!(error instanceof StaleCopyError)) toastError(error);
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
