// The two file exports: one standalone HTML page, and a Word document.
import { isDataImageAddress, isRemoteAddress } from "@/render/address";
import { diagramsIdle, queueDiagram } from "@/render/diagrams";
import { cleanDiagram } from "@/render/sanitize";
import { exportFile, resolveImage } from "@/core/bridge";
import { commitActiveEdit } from "@/core/actions";
import { getDocState } from "@/core/store";
import { toast, toastError } from "@/core/toast";
import type { DocxImage } from "../docx/types";
import { exportFileName } from "../export-name";
import { loadPdfSettings } from "../settings";
import { imageDataUrl } from "../rich/image-bytes";
import { svgDataUrl } from "../rich/svg-image";
import { inlineLocalImages, rasterizeSvg, restoreBlockedImages } from "../rich/images";
import { currentExportHtml, offscreenHtml, withOffscreen } from "../rich/offscreen";
import { disarmBody, standalonePage } from "./standalone-page";

/**
 * The page body: local images inline, blocked media back as images by their
 * remote address (the reader's browser decides whether to load them), nothing
 * that runs.
 */
export function exportBodyHtml(html: string): Promise<string> {
  return withOffscreen(html, async (article) => {
    await inlineLocalImages(article);
    restoreBlockedImages(article);
    // Parsed where nothing loads: the remote addresses are live from here on.
    const holder = document.implementation.createHTMLDocument("").createElement("div");
    holder.innerHTML = offscreenHtml(article);
    disarmBody(holder);
    return holder.innerHTML;
  });
}

export async function exportHtml(): Promise<void> {
  try {
    const name = exportFileName("html");
    const title = name.replace(/\.html$/, "");
    const body = await exportBodyHtml(await currentExportHtml());
    const page = standalonePage(title, body);
    const answer = await exportFile(name, page, "text/html", "html");
    if (answer !== null) toast("HTML exported");
  } catch (error) {
    toastError(error);
  }
}

export async function canvasPng(canvas: HTMLCanvasElement | null, width: number, height: number): Promise<DocxImage | null> {
  if (!canvas) return null;
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (!blob) return null;
  return { data: new Uint8Array(await blob.arrayBuffer()), type: "png", width, height };
}

export async function diagramPng(text: string): Promise<DocxImage | null> {
  try {
    const code = text.trim();
    queueDiagram(code, "light");
    await diagramsIdle();
    const svgText = cleanDiagram(code, "light") ?? "";
    const svg = new DOMParser().parseFromString(svgText, "image/svg+xml").querySelector("svg");
    const box = svg?.viewBox?.baseVal;
    if (!svg || !box || !box.width || !box.height) return null;
    const w = Math.ceil(box.width);
    const h = Math.ceil(box.height);
    return await canvasPng(await rasterizeSvg(svg, w, h), w, h);
  } catch {
    return null;
  }
}

/** A picture decoded from a data address; an SVG without a size of its own gets the usual 300 × 150. */
async function decodedImage(url: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = url;
  await image.decode();
  if (!image.naturalWidth || !image.naturalHeight) {
    image.width = 300;
    image.height = 150;
  } else {
    image.width = image.naturalWidth;
    image.height = image.naturalHeight;
  }
  return image;
}

export async function imagePng(address: string): Promise<DocxImage | null> {
  try {
    const state = getDocState();
    let url: string | null;
    if (isDataImageAddress(address)) url = address;
    else if (isRemoteAddress(address)) url = state.remoteImages ? address : null;
    else url = resolveImage(address, state.path);
    if (!url) return null;
    const answer = await fetch(url);
    if (!answer.ok) return null;
    const bytes = new Uint8Array(await answer.arrayBuffer());
    // Only picture bytes are decoded, whatever the name says; an SVG is
    // drawn from its cleaned markup.
    const svg = imageDataUrl(bytes) ? null : svgDataUrl(bytes);
    if (!svg && !imageDataUrl(bytes) && !isDataImageAddress(address)) return null;
    const picture = svg ? await decodedImage(svg) : await createImageBitmap(new Blob([bytes]));
    const width = Math.max(1, Math.round(picture.width));
    const height = Math.max(1, Math.round(picture.height));
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    canvas.getContext("2d")?.drawImage(picture, 0, 0, width, height);
    return await canvasPng(canvas, width, height);
  } catch {
    return null;
  }
}

export async function exportDocx(): Promise<void> {
  try {
    commitActiveEdit();
    const name = exportFileName("docx");
    const { buildDocx, DOCX_MIME } = await import("../docx");
    const bytes = await buildDocx(getDocState().source, {
      title: name.replace(/\.docx$/, ""),
      paper: loadPdfSettings().paper,
      image: imagePng,
      diagram: diagramPng,
    });
    const answer = await exportFile(name, bytes, DOCX_MIME, "docx");
    if (answer !== null) toast("Word document exported");
  } catch (error) {
    toastError(error);
  }
}
