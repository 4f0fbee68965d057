/**
 * Copy and paste of tables: three flavours out (the rendered table for office
 * programs, the aligned Markdown source, tab-separated values for
 * spreadsheets) and pipe tables, HTML tables or tab-separated text in.
 */
import { inlineLocalImages } from "@/pdf/rich/images";
import { renderForExport } from "@/core/render-context";
import { isDesktop } from "@/core/bridge";
import { desktopApi } from "@/core/desktop-api";
import { toast, toastError } from "@/core/toast";
import {
  gridFromClipboard,
  parseHtmlTable,
  pasteGrid,
  subTable,
  writeTabSeparated,
  type CellPos,
  type CellRange,
} from "./clipboard-formats";
import { formatTable, type TableModel } from "@/check/table-model";
import { officeTableHtml } from "./office-html";

export const TABLE_COPIED = "Table copied. Paste it into Teams, Word or a sheet.";
export const TSV_FLAVOUR = "text/tab-separated-values";
/** How long the page waits for the copy event the desktop view's Copy sends. */
const HOST_COPY_WAIT_MS = 2000;

/** The table rendered as for export (math as MathML), or "" when it renders to nothing. */
export function tableHtml(model: TableModel): string {
  return renderForExport(formatTable(model), "mathml")[0]?.html ?? "";
}

export interface TableTexts {
  html: string;
  text: string;
  tsv: string;
}

function textsOf(model: TableModel, html: string): TableTexts {
  // The spreadsheet gets the rendered texts, so Markdown marks and escapes stay out.
  const tsv = writeTabSeparated(html ? parseHtmlTable(html, "\n") : []);
  return { html: officeTableHtml(html), text: formatTable(model), tsv };
}

/** The three flavours of a table, as texts (local images by the document's own reference). */
export function tableClipboardTexts(model: TableModel): TableTexts {
  return textsOf(model, tableHtml(model));
}

/** The three flavours with every local image inlined, so the copy shows them outside the program. */
export async function tableClipboardTextsInlined(model: TableModel): Promise<TableTexts> {
  const html = tableHtml(model);
  if (!/<img\b/i.test(html)) return textsOf(model, html);
  // A parsed document loads nothing; the images are read once each below.
  const box = new DOMParser().parseFromString(`<body><div>${html}</div></body>`, "text/html").body.firstElementChild!;
  await inlineLocalImages(box as HTMLElement);
  return textsOf(model, box.innerHTML);
}

function fillTable(data: DataTransfer, { html, text, tsv }: TableTexts): void {
  data.setData("text/html", html);
  data.setData("text/plain", text);
  data.setData(TSV_FLAVOUR, tsv);
}

/** Fills a copy event's clipboard with the table. */
export function copyTable(data: DataTransfer, model: TableModel): void {
  fillTable(data, tableClipboardTexts(model));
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
export async function writeTableClipboard(
  model: TableModel,
  fresh: () => boolean = () => true,
  texts: TableTexts = tableClipboardTexts(model),
): Promise<void> {
  const { html, text } = texts;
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
 * Hands the texts to a copy event: the page's own (a click in the page lets
 * it run one), or on the desktop the view's own Copy, which gives the page a
 * trusted copy event also when the request came from the menu bar. The
 * listener stays until that event arrives, which may be after the host's
 * answer. Answers whether an event took the texts.
 */
async function copyThroughEvent(texts: TableTexts): Promise<boolean> {
  let copied = false;
  let arrived = () => {};
  const listener = (event: ClipboardEvent) => {
    if (!event.clipboardData) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    fillTable(event.clipboardData, texts);
    copied = true;
    arrived();
  };
  document.addEventListener("copy", listener, true);
  try {
    if (isDesktop()) {
      const event = new Promise<void>((resolve) => {
        arrived = resolve;
        setTimeout(resolve, HOST_COPY_WAIT_MS);
      });
      await desktopApi.copyPage();
      await event;
    } else {
      document.execCommand("copy");
    }
  } catch {
    // Refused: the asynchronous clipboard gets its turn.
  } finally {
    document.removeEventListener("copy", listener, true);
  }
  return copied;
}

/**
 * "Copy table": all three flavours through a copy event where one runs, else
 * HTML and Markdown through the asynchronous clipboard; local images are
 * inlined either way. Ends in a toast, unless the user copied something else
 * before the texts were ready or written.
 */
export async function copyWholeTable(model: TableModel): Promise<void> {
  countCopies();
  const before = copiesSeen;
  const texts = await tableClipboardTextsInlined(model);
  if (copiesSeen !== before) return;
  if (await copyThroughEvent(texts)) {
    toast(TABLE_COPIED);
    return;
  }
  const seen = copiesSeen;
  try {
    await writeTableClipboard(model, () => copiesSeen === seen, texts);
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
