// The export rendering of a document and the off-screen article that copies
// and exports prepare it in.
import { renderForExport } from "@/core/render-context";
import { diagramsIdle } from "@/render/diagrams";
import { commitActiveEdit } from "@/core/actions";
import { dropAssetAddresses } from "@/core/asset-addresses";
import { getDocState } from "@/core/store";

/** Rendered for export with math as MathML, once every diagram is drawn in the light tone. */
export async function renderExportHtml(markdown: string): Promise<string> {
  renderForExport(markdown, "mathml"); // queues the drawings not drawn yet
  await diagramsIdle();
  return renderForExport(markdown, "mathml")
    .map((b) => b.html)
    .join("\n");
}

export function currentExportHtml(): Promise<string> {
  commitActiveEdit();
  return renderExportHtml(getDocState().source);
}

export const OFFSCREEN_STYLE = "position:fixed;left:-10000px;top:0;width:720px;color-scheme:light";

/** Mounts the HTML off screen in a print article; the caller removes `article.parentElement`. */
export function mountOffscreen(html: string): HTMLElement {
  const box = document.createElement("div");
  box.setAttribute("style", OFFSCREEN_STYLE);
  const article = document.createElement("article");
  article.className = "md-doc md-print";
  article.innerHTML = html;
  box.appendChild(article);
  document.body.appendChild(box);
  return article;
}

/** Runs `work` on the mounted HTML and removes the box in every case. */
export async function withOffscreen<T>(html: string, work: (article: HTMLElement) => Promise<T> | T): Promise<T> {
  const article = mountOffscreen(html);
  try {
    return await work(article);
  } finally {
    article.parentElement?.remove();
  }
}

/**
 * The article's HTML as it leaves the program: remote images by address, no
 * local-file address of this run. Worked on in an inert copy, where putting
 * the document's own references back into `src` loads nothing.
 */
export function offscreenHtml(article: HTMLElement): string {
  const copy = document.implementation.createHTMLDocument("").importNode(article, true);
  dropAssetAddresses(copy);
  return copy.innerHTML.split("<img data-remote=").join("<img src=");
}
