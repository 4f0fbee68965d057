// The Word document builder: Markdown text in, .docx package bytes out.
import { Document, Packer, PageOrientation, Paragraph } from "docx";
import { markdownEngine, type RenderEnv } from "@/render/engine";
import { DocxConverter, collectFootnotes } from "./convert";
import { PAGE_MARGIN, documentNumbering, documentStyles, pageGeometry } from "./style";
import type { DocxOptions } from "./types";

export type { DocxImage, DocxOptions, DocxPaper, DocxPicture } from "./types";
export { pageGeometry } from "./style";
export { texToOmml, mendOmml } from "./math";

export const DOCX_MIME = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

/** Builds the Word document of a Markdown text; calls the picture callbacks in document order. */
export async function buildDocx(markdown: string, options: DocxOptions): Promise<Uint8Array> {
  const env: RenderEnv = {};
  const tokens = markdownEngine.parse(markdown, env);
  const page = pageGeometry(options.paper);
  const converter = new DocxConverter(options, page, collectFootnotes(tokens));
  const body = await converter.blocks(tokens, { indent: 0, width: page.body, level: 0 });
  // Word wants at least one paragraph in a section.
  if (body.length === 0) body.push(new Paragraph({}));

  const document = new Document({
    title: options.title,
    styles: documentStyles(),
    numbering: documentNumbering(converter.orderedStarts),
    footnotes: converter.footnotes,
    sections: [
      {
        properties: {
          page: {
            size: { width: page.width, height: page.height, orientation: PageOrientation.PORTRAIT },
            margin: { top: PAGE_MARGIN, right: PAGE_MARGIN, bottom: PAGE_MARGIN, left: PAGE_MARGIN },
          },
        },
        children: body,
      },
    ],
  });
  return new Uint8Array(await Packer.toArrayBuffer(document));
}
