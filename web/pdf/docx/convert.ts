// Markdown tokens to Word content: paragraphs, runs, tables, numbering,
// footnotes, pictures and Office math, walking the shared engine's token
// stream directly rather than rendered HTML.
import {
  AlignmentType,
  BorderStyle,
  ExternalHyperlink,
  FootnoteReferenceRun,
  HeadingLevel,
  ImageRun,
  ImportedXmlComponent,
  Paragraph,
  ShadingType,
  Table,
  TableCell,
  TableLayoutType,
  TableRow,
  TextRun,
  UnderlineType,
  WidthType,
} from "docx";
import type { IBorderOptions, IParagraphOptions, IRunOptions, ParagraphChild } from "docx";
import type { Token } from "markdown-it";
import { fenceLanguage } from "@/render/engine";
import { htmlBlockPieces } from "./html-block";
import { texToOmml } from "./math";
import { BULLETS, COLOR, FONT, TWIPS_PER_PX, calloutTone, type PageGeometry } from "./style";
import { columnWidths } from "./table-widths";
import type { DocxImage, DocxOptions } from "./types";

export { BULLETS };

/** The list item whose bullet or number is still to be placed. */
interface PendingItem {
  numbering: { reference: string; level: number } | null;
  placed: boolean;
}

export interface BlockContext {
  indent: number;
  width: number;
  level: number;
  item?: PendingItem;
  tail?: boolean;
  color?: string;
  size?: number;
  bold?: boolean;
  border?: IBorderOptions;
  note?: boolean;
}

export type BlockChild = Paragraph | Table;

type Mark = "bold" | "italic" | "strike" | "underline" | "highlight" | "kbd" | "sub" | "sup";

/** Inline HTML tags that switch a character mark. */
export const TAG_MARKS: Readonly<Record<string, Mark>> = Object.freeze({
  b: "bold",
  strong: "bold",
  i: "italic",
  em: "italic",
  s: "strike",
  del: "strike",
  strike: "strike",
  u: "underline",
  ins: "underline",
  mark: "highlight",
  kbd: "kbd",
  sub: "sub",
  sup: "sup",
});

/** Engine tokens that open and close a mark (the engine's own ==mark==, ^sup^, ~sub~ included). */
const TOKEN_MARKS: Readonly<Record<string, Mark>> = Object.freeze({
  strong: "bold",
  em: "italic",
  s: "strike",
  mark: "highlight",
  sup: "sup",
  sub: "sub",
});

const ONE_TAG_RE = /^<(\/?)([A-Za-z][A-Za-z0-9-]*)((?:\s[^<>]*?)?)(\/?)>$/;

/** Index of the token closing the one at `from` (the last token when none does). */
export function matchingClose(tokens: readonly Token[], from: number, end = tokens.length): number {
  let sum = 0;
  for (let i = from; i < end; i++) {
    sum += tokens[i].nesting;
    if (sum === 0) return i;
  }
  return end - 1;
}

/** Collects each footnote's tokens under its id. */
export function collectFootnotes(tokens: readonly Token[]): Map<number, Token[]> {
  const notes = new Map<number, Token[]>();
  for (let i = 0; i < tokens.length; i++) {
    if (tokens[i].type !== "footnote_open") continue;
    const close = matchingClose(tokens, i);
    const id = Number((tokens[i].meta as { id?: number } | null)?.id ?? 0);
    notes.set(id, tokens.slice(i + 1, close));
  }
  return notes;
}

interface Marks {
  counts: Record<Mark, number>;
}

function newMarks(): Marks {
  return { counts: { bold: 0, italic: 0, strike: 0, underline: 0, highlight: 0, kbd: 0, sub: 0, sup: 0 } };
}

function bump(marks: Marks, mark: Mark, delta: number): void {
  marks.counts[mark] = Math.max(0, marks.counts[mark] + delta);
}

const on = (marks: Marks, mark: Mark) => marks.counts[mark] > 0;

export function keyboardSize(size: number | undefined): number {
  return Math.round((size ?? 22) * 0.87);
}

export class DocxConverter {
  /** Start numbers of the ordered lists, in document order ("ol1", "ol2", …). */
  readonly orderedStarts: number[] = [];
  readonly footnotes: Record<string, { children: Paragraph[] }> = {};
  private nextFootnote = 1;

  constructor(
    private readonly options: DocxOptions,
    private readonly page: PageGeometry,
    private readonly notes: Map<number, Token[]>,
  ) {}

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

  // --- pictures and math -------------------------------------------------

  picture(image: DocxImage, ctx: BlockContext, alt: string): ImageRun | null {
    if (!(image.width > 0) || !(image.height > 0)) return null;
    const factor = Math.min(
      1,
      ctx.width / TWIPS_PER_PX / image.width,
      (this.page.height - 2880) / TWIPS_PER_PX / image.height,
    );
    return new ImageRun({
      type: "png",
      data: image.data,
      transformation: {
        width: Math.max(1, Math.round(image.width * factor)),
        height: Math.max(1, Math.round(image.height * factor)),
      },
      altText: { name: alt, description: alt, title: alt },
    });
  }

  private async callPicture(kind: "image" | "diagram", source: string): Promise<DocxImage | null> {
    try {
      return (await this.options[kind](source)) ?? null;
    } catch {
      return null;
    }
  }

  math(tex: string, display: boolean): ParagraphChild {
    const omml = texToOmml(tex, display);
    if (omml === null) return new TextRun({ text: tex, font: FONT.math, italics: true });
    // Raw Office math has no typed place among a paragraph's children.
    return ImportedXmlComponent.fromXmlString(omml) as unknown as ParagraphChild;
  }

  // --- inline ------------------------------------------------------------

  async inline(tokens: readonly Token[], ctx: BlockContext): Promise<ParagraphChild[]> {
    const out: ParagraphChild[] = [];
    const marks = newMarks();
    let link: { href: string; runs: ParagraphChild[] } | null = null;
    const push = (child: ParagraphChild) => (link ? link.runs.push(child) : out.push(child));
    const closeLink = () => {
      if (!link) return;
      const done = link;
      link = null;
      if (!done.runs.length) return;
      // A link without an address stays plain text rather than an empty relationship.
      if (done.href.trim() === "") out.push(...done.runs);
      else out.push(new ExternalHyperlink({ link: done.href, children: done.runs }));
    };
    const runOptions = (): IRunOptions => {
      const kbd = on(marks, "kbd");
      const options: IRunOptions = {
        bold: ctx.bold || on(marks, "bold") || undefined,
        italics: on(marks, "italic") || undefined,
        strike: on(marks, "strike") || undefined,
        subScript: on(marks, "sub") || undefined,
        superScript: on(marks, "sup") || undefined,
        underline: link || on(marks, "underline") ? { type: UnderlineType.SINGLE } : undefined,
        color: link ? COLOR.link : ctx.color,
        size: kbd ? keyboardSize(ctx.size) : ctx.size,
        font: kbd ? FONT.mono : undefined,
        shading: on(marks, "highlight")
          ? { type: ShadingType.CLEAR, fill: COLOR.highlight, color: "auto" }
          : kbd
            ? { type: ShadingType.CLEAR, fill: COLOR.codeShade, color: "auto" }
            : undefined,
        border: kbd ? { style: BorderStyle.SINGLE, size: 4, color: COLOR.rule, space: 0 } : undefined,
      };
      return options;
    };
    // The checkbox run carries its own space; the item text's leading one would double it.
    let afterCheckbox = false;
    const text = (value: string) => {
      const shown = afterCheckbox ? value.replace(/^\s+/, "") : value;
      afterCheckbox = false;
      if (shown !== "") push(new TextRun({ ...runOptions(), text: shown }));
    };

    for (const token of tokens) {
      const markName = TOKEN_MARKS[token.tag] && token.type.startsWith(`${token.tag}_`) ? TOKEN_MARKS[token.tag] : undefined;
      if (markName && (token.nesting === 1 || token.nesting === -1)) {
        bump(marks, markName, token.nesting);
        continue;
      }
      switch (token.type) {
        case "text":
        case "text_special":
        case "emoji":
          text(token.content);
          break;
        case "softbreak":
          text(" ");
          break;
        case "hardbreak":
          push(new TextRun({ ...runOptions(), break: 1 }));
          break;
        case "code_inline":
          push(
            new TextRun({
              ...runOptions(),
              text: token.content,
              font: FONT.mono,
              size: keyboardSize(ctx.size),
              shading: { type: ShadingType.CLEAR, fill: COLOR.inlineCodeShade, color: "auto" },
              border: undefined,
            }),
          );
          break;
        case "link_open":
          closeLink();
          link = { href: token.attrGet("href") ?? "", runs: [] };
          break;
        case "link_close":
          closeLink();
          break;
        case "image": {
          const src = token.attrGet("src") ?? "";
          const alt = token.content;
          const image = await this.callPicture("image", src);
          const picture = image ? this.picture(image, ctx, alt) : null;
          if (picture) push(picture);
          else push(new TextRun({ ...runOptions(), text: alt || src, italics: true }));
          break;
        }
        case "math_inline":
          push(this.math(token.content, false));
          break;
        case "math_inline_double":
          push(this.math(token.content, true));
          break;
        case "footnote_ref":
          push(await this.footnoteRef(token, ctx, runOptions()));
          break;
        case "html_inline":
          afterCheckbox = this.inlineTag(token.content, marks, push, runOptions);
          break;
      }
    }
    closeLink();
    return out;
  }

  /** Applies one inline tag; true when it wrote a checkbox. */
  private inlineTag(html: string, marks: Marks, push: (c: ParagraphChild) => void, runOptions: () => IRunOptions): boolean {
    const m = ONE_TAG_RE.exec(html.trim());
    if (!m) return false;
    const closing = m[1] === "/";
    const name = m[2].toLowerCase();
    const attrs = m[3];
    const selfClosing = m[4] === "/";
    if (name === "br") {
      push(new TextRun({ ...runOptions(), break: 1 }));
      return false;
    }
    if (name === "input" && !closing) {
      if (!/\btype\s*=\s*["']?checkbox\b/i.test(attrs)) return false;
      push(new TextRun({ ...runOptions(), text: /\bchecked\b/i.test(attrs) ? "☑ " : "☐ " }));
      return true;
    }
    const mark = Object.prototype.hasOwnProperty.call(TAG_MARKS, name) ? TAG_MARKS[name] : undefined;
    if (mark && !selfClosing) bump(marks, mark, closing ? -1 : 1);
    return false;
  }

  private async footnoteRef(token: Token, ctx: BlockContext, run: IRunOptions): Promise<ParagraphChild> {
    const id = Number((token.meta as { id?: number } | null)?.id ?? 0);
    if (ctx.note) return new TextRun({ ...run, text: String(id + 1), superScript: true });
    const number = this.nextFootnote++;
    const body = this.notes.get(id) ?? [];
    const converted = await this.blocks(body, { indent: 0, width: ctx.width, level: 0, size: 18, note: true });
    const paragraphs = converted.filter((c): c is Paragraph => c instanceof Paragraph);
    this.footnotes[String(number)] = { children: paragraphs.length ? paragraphs : [new Paragraph({})] };
    return new FootnoteReferenceRun(number);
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
