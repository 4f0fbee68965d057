// Inline Markdown to Word runs: character marks, links, pictures, Office
// math and footnote references; the block converter builds on it.
import {
  BorderStyle,
  ExternalHyperlink,
  FootnoteReferenceRun,
  ImageRun,
  ImportedXmlComponent,
  Paragraph,
  ShadingType,
  TextRun,
  UnderlineType,
} from "docx";
import type { IBorderOptions, IRunOptions, ParagraphChild, Table } from "docx";
import type { Token } from "markdown-it";
import { texToOmml } from "./math";
import { COLOR, FONT, TWIPS_PER_PX, type PageGeometry } from "./style";
import type { DocxImage, DocxOptions } from "./types";

/** The list item whose bullet or number is still to be placed. */
export interface PendingItem {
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

/** The inline half of the converter; `blocks` (the other half) converts footnote bodies. */
export abstract class InlineConverter {
  readonly footnotes: Record<string, { children: Paragraph[] }> = {};
  private nextFootnote = 1;

  constructor(
    protected readonly options: DocxOptions,
    protected readonly page: PageGeometry,
    protected readonly notes: Map<number, Token[]>,
  ) {}

  abstract blocks(tokens: readonly Token[], ctx: BlockContext): Promise<BlockChild[]>;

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

  protected async callPicture(kind: "image" | "diagram", source: string): Promise<DocxImage | null> {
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
  protected inlineTag(html: string, marks: Marks, push: (c: ParagraphChild) => void, runOptions: () => IRunOptions): boolean {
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

  protected async footnoteRef(token: Token, ctx: BlockContext, run: IRunOptions): Promise<ParagraphChild> {
    const id = Number((token.meta as { id?: number } | null)?.id ?? 0);
    if (ctx.note) return new TextRun({ ...run, text: String(id + 1), superScript: true });
    const number = this.nextFootnote++;
    const body = this.notes.get(id) ?? [];
    const converted = await this.blocks(body, { indent: 0, width: ctx.width, level: 0, size: 18, note: true });
    const paragraphs = converted.filter((c): c is Paragraph => c instanceof Paragraph);
    this.footnotes[String(number)] = { children: paragraphs.length ? paragraphs : [new Paragraph({})] };
    return new FootnoteReferenceRun(number);
  }
}
