// Rich copies: the document or one block as HTML that office programs, mail
// and chat accept, with a plain-text flavour beside it.
import { parseDocument } from "@/render/blocks";
import { commitActiveEdit } from "@/core/actions";
import { getDocState } from "@/core/store";
import { toast, toastError } from "@/core/toast";
import { cleanForOffice } from "./clean";
import { inlineLocalImages, isLocalImageSource, rasterizeDiagrams, rasterizeFirstSvg } from "./images";
import { currentExportHtml, mountOffscreen, offscreenHtml, renderExportHtml, withOffscreen } from "./offscreen";

export interface RichClipboardData {
  html: string;
  text: string;
}

export const COPIED_RICH = "Copied. Paste it into Teams, Word, an email or a doc.";

export function richClipboardData(html: string): Promise<RichClipboardData> {
  return withOffscreen(html, async (article) => {
    await rasterizeDiagrams(article);
    await inlineLocalImages(article);
    cleanForOffice(article);
    return { html: offscreenHtml(article), text: article.innerText };
  });
}

// Every copy the page or the user makes raises this; a pending write whose
// data arrive after a newer copy is dropped instead of replacing it.
let copyGeneration = 0;
let watching = false;
function watchCopies(): void {
  if (watching || typeof document === "undefined") return;
  watching = true;
  const raise = () => void copyGeneration++;
  document.addEventListener("copy", raise, true);
  document.addEventListener("cut", raise, true);
}

/** Raised when something newer was copied before the slow data were ready. */
export class StaleClipboardWrite extends Error {
  constructor() {
    super("Something else was copied meanwhile.");
  }
}

/** Starts one clipboard write now; the flavours follow as `data` settles. */
export function writeClipboardItem(parts: Record<string, () => Promise<Blob>>): Promise<void> {
  watchCopies();
  if (typeof ClipboardItem === "undefined" || !navigator.clipboard?.write) {
    return Promise.reject(new Error("The clipboard is not available here."));
  }
  const generation = ++copyGeneration;
  const item: Record<string, Promise<Blob>> = {};
  for (const [type, make] of Object.entries(parts)) {
    item[type] = make().then((blob) => {
      if (copyGeneration !== generation) throw new StaleClipboardWrite();
      return blob;
    });
  }
  return navigator.clipboard.write([new ClipboardItem(item)]);
}

export function writeRichClipboard(html: Promise<string>): Promise<void> {
  const data = html.then(richClipboardData);
  return writeClipboardItem({
    "text/html": () => data.then((d) => new Blob([d.html], { type: "text/html" })),
    "text/plain": () => data.then((d) => new Blob([d.text], { type: "text/plain" })),
  });
}

export async function writePlainText(text: string): Promise<void> {
  watchCopies();
  copyGeneration++;
  await navigator.clipboard.writeText(text);
}

/** Fills a copy event's clipboard at once; a copy with diagrams or local images is followed by the full version. */
export function setRichClipboard(data: DataTransfer, html: string, text: string): void {
  watchCopies();
  const article = mountOffscreen(html);
  let hadDiagram = false;
  try {
    // Diagrams become pictures and local images are inlined only in the
    // full version that follows.
    hadDiagram =
      article.querySelector(".md-mermaid[data-rendered]") !== null ||
      Array.from(article.querySelectorAll("img")).some((img) => isLocalImageSource(img.getAttribute("src")));
    cleanForOffice(article);
    data.setData("text/html", offscreenHtml(article));
    data.setData("text/plain", text);
  } finally {
    article.parentElement?.remove();
  }
  if (hadDiagram) {
    // After this copy event has raised the count, so only a later copy stops it.
    setTimeout(() => void writeRichClipboard(Promise.resolve(html)).catch(() => undefined), 0);
  }
}

export async function copyRich(): Promise<void> {
  try {
    await writeRichClipboard(currentExportHtml());
    toast(COPIED_RICH);
  } catch (error) {
    toastError(error);
  }
}

export async function copyMarkdown(): Promise<void> {
  try {
    commitActiveEdit();
    await writePlainText(getDocState().source);
    toast("Copied as Markdown");
  } catch (error) {
    toastError(error);
  }
}

export const DIAGRAM_NOT_DRAWN = "The diagram could not be drawn.";

export async function copyBlockAt(line: number): Promise<void> {
  try {
    const source = getDocState().source;
    const { blocks, lines } = parseDocument(source);
    const block = [...blocks].reverse().find((b) => b.start <= line && b.kind !== "footnotes");
    if (!block) return;
    const html = renderExportHtml(lines.slice(block.start, block.end).join("\n"));
    if (block.kind === "diagram") {
      const png = html.then((h) =>
        withOffscreen(h, async (article) => {
          const canvas = await rasterizeFirstSvg(article);
          if (!canvas) throw new Error(DIAGRAM_NOT_DRAWN);
          const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
          if (!blob) throw new Error(DIAGRAM_NOT_DRAWN);
          return blob;
        }),
      );
      await writeClipboardItem({ "image/png": () => png });
      toast("Diagram copied as an image");
    } else if (block.kind === "code") {
      const holder = document.createElement("div");
      holder.innerHTML = block.html;
      await writePlainText((holder.textContent ?? "").replace(/\n+$/, ""));
      toast("Code copied");
    } else {
      await writeRichClipboard(html);
      toast("Table copied. Paste it into Teams, Word or a sheet.");
    }
  } catch (error) {
    toastError(error);
  }
}
