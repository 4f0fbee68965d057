import { strFromU8, unzipSync } from "fflate";
import { buildDocx, type DocxImage, type DocxOptions } from "@/pdf/docx";

export interface Package {
  document: string;
  styles: string;
  numbering: string;
  footnotes: string;
  core: string;
  files: Record<string, Uint8Array>;
}

export function onePixelPng(width: number, height: number): DocxImage {
  // The builder never decodes the bytes; a PNG signature is enough for the package.
  return { data: new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), type: "png", width, height };
}

export async function build(markdown: string, options: Partial<DocxOptions> = {}): Promise<Package> {
  const bytes = await buildDocx(markdown, {
    title: "Test",
    paper: "a4",
    image: () => null,
    diagram: () => null,
    ...options,
  });
  const files = unzipSync(bytes);
  const text = (name: string) => (files[name] ? strFromU8(files[name]) : "");
  return {
    document: text("word/document.xml"),
    styles: text("word/styles.xml"),
    numbering: text("word/numbering.xml"),
    footnotes: text("word/footnotes.xml"),
    core: text("docProps/core.xml"),
    files,
  };
}

/** The body's paragraphs (w:p elements), in order, outside tables too. */
export function paragraphs(xml: string): string[] {
  return xml.match(/<w:p>[\s\S]*?<\/w:p>|<w:p [\s\S]*?<\/w:p>/g) ?? [];
}

/** The visible text of a piece of WordprocessingML. */
export function textOf(xml: string): string {
  return [...xml.matchAll(/<w:t(?: [^>]*)?>([^<]*)<\/w:t>/g)].map((m) => m[1]).join("");
}
