// Pictures of copies and exports: local images inlined (only real image
// bytes), blocked media put back, diagrams turned into PNG pictures.
import { diagramsIdle, queueDiagram } from "@/render/diagrams";
import { cleanDiagram } from "@/render/sanitize";
import { isDataAddress, isRemoteAddress } from "@/render/address";
import { imageDataUrl } from "./image-bytes";
import { svgDataUrl } from "./svg-image";

/** An image source that names neither the network nor data: a local picture to inline. */
export function isLocalImageSource(src: string | null): src is string {
  return src !== null && src !== "" && !isRemoteAddress(src) && !isDataAddress(src);
}

/**
 * Inlines every local image whose bytes are a picture (a raster picture as it
 * is, an SVG cleaned); anything else keeps its address here, and falls back to
 * the reference the document wrote when the HTML leaves the program
 * (`offscreenHtml`, `officeTableHtml`), never to an address of this run.
 */
export async function inlineLocalImages(article: HTMLElement): Promise<void> {
  const images = Array.from(article.querySelectorAll("img")).filter((img) => isLocalImageSource(img.getAttribute("src")));
  await Promise.all(
    images.map(async (img) => {
      try {
        const answer = await fetch(img.src);
        if (!answer.ok) return;
        const bytes = new Uint8Array(await answer.arrayBuffer());
        const url = imageDataUrl(bytes) ?? svgDataUrl(bytes);
        if (url) img.setAttribute("src", url);
      } catch {
        // an image that cannot be read keeps the document's own reference
      }
    }),
  );
}

/** Placeholders of blocked media become remote images (by address, unloaded) or their alt text. */
export function restoreBlockedImages(article: HTMLElement): void {
  for (const box of Array.from(article.querySelectorAll<HTMLElement>(".md-blocked"))) {
    const alt = box.getAttribute("data-alt") ?? "";
    if (box.getAttribute("data-blocked") === "remote") {
      const img = document.createElement("img");
      img.setAttribute("data-remote", box.getAttribute("data-src") ?? "");
      img.setAttribute("alt", alt);
      box.replaceWith(img);
    } else {
      box.replaceWith(document.createTextNode(alt));
    }
  }
}

/** The diagram's cleaned drawing in the light tone, drawn first when needed; null when it failed. */
export async function lightDiagramSvg(code: string): Promise<string | null> {
  if (cleanDiagram(code, "light") === undefined) {
    queueDiagram(code, "light");
    await diagramsIdle();
  }
  return cleanDiagram(code, "light") ?? null;
}

/** The drawing on a white canvas of twice its size, or null. */
export async function rasterizeSvg(svg: SVGSVGElement, w: number, h: number): Promise<HTMLCanvasElement | null> {
  try {
    const copy = svg.cloneNode(true) as SVGSVGElement;
    copy.setAttribute("width", String(w));
    copy.setAttribute("height", String(h));
    const image = new Image();
    image.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(new XMLSerializer().serializeToString(copy));
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = 2 * w;
    canvas.height = 2 * h;
    const ctx = canvas.getContext("2d");
    if (!ctx) return null;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.drawImage(image, 0, 0, canvas.width, canvas.height);
    return canvas;
  } catch {
    return null;
  }
}

/** The first drawing inside `el` as a canvas at its on-screen size (twice the pixels). */
export async function rasterizeFirstSvg(el: Element): Promise<HTMLCanvasElement | null> {
  const svg = el.querySelector("svg");
  if (!svg) return null;
  const rect = svg.getBoundingClientRect();
  return rasterizeSvg(svg, Math.max(1, Math.round(rect.width)), Math.max(1, Math.round(rect.height)));
}

/** Every drawn diagram becomes a PNG picture at its shown size. */
export async function rasterizeDiagrams(article: HTMLElement): Promise<void> {
  for (const el of Array.from(article.querySelectorAll<HTMLElement>(".md-mermaid[data-rendered]"))) {
    const svg = await lightDiagramSvg(el.getAttribute("data-code") ?? "");
    if (svg !== null) el.innerHTML = svg;
    const canvas = await rasterizeFirstSvg(el);
    if (!canvas) continue;
    const p = document.createElement("p");
    const img = document.createElement("img");
    img.setAttribute("width", String(canvas.width / 2));
    img.setAttribute("height", String(canvas.height / 2));
    img.setAttribute("src", canvas.toDataURL("image/png"));
    img.setAttribute("alt", "Diagram");
    p.appendChild(img);
    el.replaceWith(p);
  }
}
