// Markdown tokens to Word content: paragraphs, headings, lists and their
// numbering, code, callouts and tables, over the inline converter (runs,
// pictures, math, footnotes), walking the shared engine's token stream
// directly rather than rendered HTML.
import {
  AlignmentType,
  BorderStyle,
  HeadingLevel,
  Paragraph,
  ShadingType,
  Table,
  TableCell,
  TableLayoutType,
  TableRow,
  TextRun,
  WidthType,
} from "docx";
import type { IBorderOptions, IParagraphOptions, ParagraphChild } from "docx";
import type { Token } from "markdown-it";
import { fenceLanguage } from "@/render/engine";
import { htmlBlockPieces } from "./html-block";
import { BULLETS, COLOR, FONT, calloutTone } from "./style";
import { columnWidths } from "./table-widths";
import { InlineConverter, matchingClose, type BlockChild, type BlockContext, type PendingItem } from "./convert-inline";
export { collectFootnotes } from "./convert-inline";

export { BULLETS };

export class DocxConverter extends InlineConverter {
  /** Start numbers of the ordered lists, in document order ("ol1", "ol2", …). */
  readonly orderedStarts: number[] = [];

  // --- paragraphs --------------------------------------------------------

  paragraph(ctx: BlockContext, children: ParagraphChild[], tight: boolean, extras: IParagraphOptions = {}, numbered = true): Paragraph {
    let numbering: IParagraphOptions["numbering"];
    let hanging: number | undefined;
    if (numbered && ctx.item && !ctx.item.placed) {
      ctx.item.placed = true;
      numbering = ctx.item.numbering ?? undefined;
      hanging = 400;
    }
    let spacing: IParagraphOptions["spacing"];
    // A heading keeps its style's spacing, in lists and notes too.
    if (extras.heading) spacing = undefined;
    else if (ctx.note) spacing = { after: 0, line: 240 };
    else if (ctx.level > 0) spacing = { after: ctx.tail ? 160 : tight ? 60 : 120 };
    const indent = ctx.indent || hanging ? { left: ctx.indent, hanging } : undefined;
    return new Paragraph({
      children,
      numbering,
      indent,
      spacing,
      border: ctx.border ? { left: ctx.border } : undefined,
      ...extras,
    });
  }

  codeParagraph(text: string, ctx: BlockContext): Paragraph {
    const body = text.endsWith("\n") ? text.slice(0, -1) : text;
    const runs = body.split("\n").map(
      (line, i) => new TextRun({ text: line, font: FONT.mono, size: 18, color: ctx.color, break: i > 0 ? 1 : undefined }),
    );
    const side: IBorderOptions = { style: BorderStyle.SINGLE, size: 4, color: COLOR.codeBorder, space: 8 };
    return new Paragraph({
      children: runs,
      indent: { left: ctx.indent + 160, right: 160 },
      spacing: { before: 120, after: 240, line: 264 },
      shading: { type: ShadingType.CLEAR, fill: COLOR.codeShade, color: "auto" },
      border: ctx.border ? { left: ctx.border } : { top: side, bottom: side, left: side, right: side },
    });
  }

  private spacer(): Paragraph {
    return new Paragraph({ spacing: { after: 0, line: 240 } });
  }

  // --- blocks ------------------------------------------------------------

  async blocks(tokens: readonly Token[], ctx: BlockContext): Promise<BlockChild[]> {
    const out: BlockChild[] = [];
    for (let i = 0; i < tokens.length; i++) {
      const token = tokens[i];
      const close = token.nesting === 1 ? matchingClose(tokens, i) : i;
      const here: BlockContext = { ...ctx, tail: Boolean(ctx.tail) && close === tokens.length - 1 };
      if (ctx.item && !ctx.item.placed && token.type !== "paragraph_open" && token.type !== "front_matter") {
        out.push(this.paragraph(ctx, [], true));
      }
      await this.block(tokens, i, close, here, out);
      i = close;
    }
    return out;
  }

  private async block(tokens: readonly Token[], i: number, close: number, ctx: BlockContext, out: BlockChild[]): Promise<void> {
    const token = tokens[i];
    const inner = () => tokens.slice(i + 1, close);
    const inlineOf = () => (tokens[i + 1]?.type === "inline" ? (tokens[i + 1].children ?? []) : []);
    switch (token.type) {
      case "heading_open": {
        const level = Math.min(6, Math.max(1, Number(token.tag.slice(1)) || 1));
        const runs = await this.inline(inlineOf(), ctx);
        out.push(this.paragraph(ctx, runs, false, { heading: HEADINGS[level - 1] }, false));
        return;
      }
      case "paragraph_open": {
        const runs = await this.inline(inlineOf(), ctx);
        out.push(this.paragraph(ctx, runs, token.hidden));
        return;
      }
      case "bullet_list_open":
      case "ordered_list_open":
        out.push(...(await this.list(tokens, i, close, ctx)));
        return;
      case "blockquote_open": {
        const tone = calloutTone(token.attrGet("data-tone"));
        if (tone) out.push(...(await this.callout(token, inner(), ctx, tone)));
        else
          out.push(
            ...(await this.blocks(inner(), {
              indent: ctx.indent + 300,
              width: ctx.width - 300,
              level: ctx.level,
              tail: ctx.tail,
              color: COLOR.soft,
              size: ctx.size,
              bold: ctx.bold,
              note: ctx.note,
              border: { style: BorderStyle.SINGLE, size: 18, color: COLOR.text, space: 11 },
            })),
          );
        return;
      }
      case "fence":
      case "code_block": {
        if (token.type === "fence" && fenceLanguage(token.info) === "mermaid") {
          const image = await this.callPicture("diagram", token.content);
          const picture = image ? this.picture(image, ctx, "Diagram") : null;
          if (picture) {
            out.push(
              new Paragraph({
                children: [picture],
                alignment: AlignmentType.CENTER,
                spacing: { before: 120, after: 240 },
                indent: ctx.indent ? { left: ctx.indent } : undefined,
              }),
            );
            return;
          }
        }
        out.push(this.codeParagraph(token.content, ctx));
        return;
      }
      case "math_block":
        out.push(
          this.paragraph(ctx, [this.math(token.content, true)], false, {
            alignment: AlignmentType.CENTER,
            spacing: { before: 120, after: 240 },
          }),
        );
        return;
      case "math_block_eqno":
        out.push(
          this.paragraph(
            ctx,
            [this.math(token.content, false), new TextRun({ text: `    (${token.info})`, color: COLOR.marker })],
            false,
            { alignment: AlignmentType.CENTER, spacing: { before: 120, after: 240 } },
          ),
        );
        return;
      case "table_open":
        out.push(await this.table(inner(), ctx), this.spacer());
        return;
      case "hr":
        out.push(
          new Paragraph({
            indent: ctx.indent ? { left: ctx.indent } : undefined,
            spacing: { before: 240, after: 360 },
            border: { bottom: { style: BorderStyle.SINGLE, size: 6, color: COLOR.rule, space: 1 } },
          }),
        );
        return;
      case "html_block":
        for (const piece of htmlBlockPieces(token.content)) {
          const run = new TextRun({ text: piece.text, bold: piece.bold || ctx.bold || undefined, color: ctx.color, size: ctx.size });
          out.push(this.paragraph(ctx, [run], false));
        }
        return;
      default:
        return;
    }
  }

  private async list(tokens: readonly Token[], open: number, close: number, ctx: BlockContext): Promise<BlockChild[]> {
    const listToken = tokens[open];
    const ordered = listToken.type === "ordered_list_open";
    let reference = "ul";
    if (ordered) {
      const start = Number(listToken.attrGet("start") ?? 1);
      this.orderedStarts.push(Number.isFinite(start) ? start : 1);
      reference = `ol${this.orderedStarts.length}`;
    }
    const items: Array<[number, number]> = [];
    for (let j = open + 1; j < close; j++) {
      if (tokens[j].type !== "list_item_open") continue;
      const end = matchingClose(tokens, j, close);
      items.push([j, end]);
      j = end;
    }
    const out: BlockChild[] = [];
    for (let k = 0; k < items.length; k++) {
      const [from, to] = items[k];
      const task = (tokens[from].attrGet("class") ?? "").split(/\s+/).includes("task-list-item");
      const item: PendingItem = {
        numbering: task ? null : { reference, level: ordered ? 0 : ctx.level % 9 },
        placed: false,
      };
      const last = k === items.length - 1;
      const itemCtx: BlockContext = {
        ...ctx,
        indent: ctx.indent + 400,
        width: ctx.width - 400,
        level: ctx.level + 1,
        item,
        tail: last && (ctx.level === 0 || Boolean(ctx.tail)),
      };
      out.push(...(await this.blocks(tokens.slice(from + 1, to), itemCtx)));
      // An empty item still shows its bullet or number.
      if (!item.placed) out.push(this.paragraph(itemCtx, [], true));
    }
    return out;
  }

  private async callout(quote: Token, body: Token[], ctx: BlockContext, tone: { fill: string; title: string; text: string }): Promise<BlockChild[]> {
    const title = String((quote.meta as { calloutTitle?: string } | null)?.calloutTitle ?? "");
    // The marker line leaves an empty first paragraph when nothing follows it on that line.
    let content = body;
    if (body[0]?.type === "paragraph_open" && body[1]?.type === "inline" && (body[1].children ?? []).length === 0) {
      content = body.slice(3);
    }
    const children: BlockChild[] = [
      new Paragraph({
        children: [new TextRun({ text: title, bold: true, size: 20, color: tone.title })],
        spacing: { after: 60 },
      }),
      ...(await this.blocks(content, { indent: 0, width: ctx.width - 440, level: 0, color: tone.text, size: 20, note: ctx.note })),
    ];
    const none = { style: BorderStyle.NONE, size: 0, color: "auto" };
    const table = new Table({
      width: { size: ctx.width, type: WidthType.DXA },
      indent: ctx.indent ? { size: ctx.indent, type: WidthType.DXA } : undefined,
      columnWidths: [ctx.width],
      layout: TableLayoutType.FIXED,
      borders: { top: none, bottom: none, left: none, right: none, insideHorizontal: none, insideVertical: none },
      rows: [
        new TableRow({
          cantSplit: true,
          children: [
            new TableCell({
              width: { size: ctx.width, type: WidthType.DXA },
              shading: { type: ShadingType.CLEAR, fill: tone.fill, color: "auto" },
              margins: { top: 180, bottom: 60, left: 220, right: 220 },
              children,
            }),
          ],
        }),
      ],
    });
    return [table, this.spacer()];
  }

  private async table(tokens: readonly Token[], ctx: BlockContext): Promise<Table> {
    interface Cell {
      align: string;
      inline: Token[];
      text: string;
      header: boolean;
    }
    const rows: Cell[][] = [];
    for (let i = 0; i < tokens.length; i++) {
      const token = tokens[i];
      if (token.type === "tr_open") rows.push([]);
      else if ((token.type === "th_open" || token.type === "td_open") && rows.length) {
        const style = token.attrGet("style") ?? "";
        const align = /text-align:\s*([a-z]+)/i.exec(style)?.[1]?.toLowerCase() ?? "left";
        const inline = tokens[i + 1]?.type === "inline" ? tokens[i + 1] : null;
        rows[rows.length - 1].push({
          align,
          inline: inline?.children ?? [],
          text: inline?.content ?? "",
          header: token.type === "th_open",
        });
      }
    }
    const columns = Math.max(1, ...rows.map((r) => r.length));
    const widths = columnWidths(
      rows.map((r) => r.map((c) => c.text)),
      columns,
      ctx.width,
    );
    const line: IBorderOptions = { style: BorderStyle.SINGLE, size: 4, color: COLOR.rule };
    const tableRows: TableRow[] = [];
    for (const row of rows) {
      const header = row.length > 0 && row[row.length - 1].header;
      const cells: TableCell[] = [];
      for (let c = 0; c < columns; c++) {
        const cell = row[c];
        const runs = cell
          ? await this.inline(cell.inline, { indent: 0, width: widths[c] - 280, level: 0, size: 20, bold: header, color: ctx.color })
          : [];
        const alignment =
          cell?.align === "center" ? AlignmentType.CENTER : cell?.align === "right" ? AlignmentType.RIGHT : AlignmentType.LEFT;
        cells.push(
          new TableCell({
            width: { size: widths[c], type: WidthType.DXA },
            shading: header ? { type: ShadingType.CLEAR, fill: COLOR.codeShade, color: "auto" } : undefined,
            children: [new Paragraph({ children: runs, alignment, spacing: { after: 0, line: 264 } })],
          }),
        );
      }
      tableRows.push(new TableRow({ tableHeader: header || undefined, cantSplit: true, children: cells }));
    }
    if (tableRows.length === 0) {
      tableRows.push(new TableRow({ children: [new TableCell({ children: [new Paragraph({})] })] }));
    }
    return new Table({
      width: { size: ctx.width, type: WidthType.DXA },
      indent: ctx.indent ? { size: ctx.indent, type: WidthType.DXA } : undefined,
      columnWidths: widths,
      layout: TableLayoutType.FIXED,
      borders: {
        top: line,
        bottom: line,
        left: line,
        right: line,
        insideHorizontal: line,
        insideVertical: line,
      },
      margins: { top: 80, bottom: 80, left: 140, right: 140 },
      rows: tableRows,
    });
  }
}

const HEADINGS = [
  HeadingLevel.HEADING_1,
  HeadingLevel.HEADING_2,
  HeadingLevel.HEADING_3,
  HeadingLevel.HEADING_4,
  HeadingLevel.HEADING_5,
  HeadingLevel.HEADING_6,
] as const;
